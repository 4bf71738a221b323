// Appends one line per call to the file named by ORVEL_LIGHTING_LOG:
// "<thread id> <object> <call> <arguments> -> <result>".
#pragma once
#include <windows.h>

#include <string>

void log_call(const std::string& object, const std::string& call, const std::string& text);
std::string hex32(HRESULT hr);
