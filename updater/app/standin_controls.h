// Plain Update and Close buttons in place of the skinned controls, until the skin loader
// creates those, so that the program can be used and driven before it has its skin. The
// labels and the bar have no windows until then: texts and positions posted to them are
// dropped (and their blocks freed).
#pragma once

class CPellworthDlg;

void CreateStandInControls(CPellworthDlg* dlg);
