// Numbers in text the same way whatever locale the process is in: data files, tables, the log
// and the scripts' dumps always read and write "." as the decimal point.
#pragma once

#include <string>

// strtod and strtof with their usual rules, in the "C" locale.
double ReadDouble(const char* text, char** end = nullptr);
float ReadFloat(const char* text, char** end = nullptr);

// A whole number as an integer ("83886081"), any other as printf's "%g" would in the "C" locale
// (six significant digits: "0.1", "1.5e+20").
std::string NumberText(double value);

// While it lives, the calling thread's printf family formats (and its scanf family reads)
// numbers in the "C" locale.
class CNumberScope {
 public:
  CNumberScope();
  ~CNumberScope();
  CNumberScope(const CNumberScope&) = delete;
  CNumberScope& operator=(const CNumberScope&) = delete;

 private:
  void* previous_;
};

// Puts the calling thread in the "C" locale for good, whatever a library later makes of the
// process's locale; start-up does it for the main thread, where the scripts run.
void KeepThreadInCLocale();
