// Scenario files of the COM server stand-ins are UTF-8; the services answer in UTF-16.
#pragma once
#include <string>

std::wstring from_utf8(const std::string& text);
