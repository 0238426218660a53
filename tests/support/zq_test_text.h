// Text helpers of the test suites, header-only so that suites of the lower layers can use them
// without linking the translator's libraries.
#pragma once

#include <string>

namespace zqtest {

// A Part 21 file around the data lines, with the given FILE_SCHEMA list. Data starts on line 8.
inline std::string p21(const std::string &data, const std::string &schema = "'CONFIG_CONTROL_DESIGN'") {
  return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
         "FILE_NAME('t','2020-01-01T00:00:00',(''),(''),'','','');\n"
         "FILE_SCHEMA((" + schema + "));\nENDSEC;\nDATA;\n" + data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// Occurrences of a text in another, overlapping ones counted.
inline int occurrences(const std::string &text, const std::string &what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace zqtest
