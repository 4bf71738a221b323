// The updater's daily log writer. Nothing in the program sets the enable flag, so every
// call returns at once and no file is made.
#pragma once

#include "../framework/wide_string.h"

extern CString g_strLogDir;     // start of the file name: "C:\LOG"
extern CString g_strLogName;    // name part of the file name: empty
extern int g_bLogEnable;        // lines are written only when nonzero
extern int g_bLogOverwrite;     // 1: each line replaces the file; else lines are appended

// Appends "stamp stamp text" as one line to <dir><yyyymmdd>_<name>.log while enabled.
void WriteLog(const CString& text);
// Writes one 8-bit line behind its own time stamp; called only by WriteLog.
void WriteLogText(const char* text);
