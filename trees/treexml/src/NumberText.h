#ifndef TREEXML_NUMBERTEXT_H
#define TREEXML_NUMBERTEXT_H

#include <string>

namespace TreeOut_800 {

// A statistic's text: "%.15g" through skg_800::Format, in the classic locale unless useLocale.
std::string StatisticText(double x, bool useLocale);

// The text of a value a scorer compares with (a split bound, a category, a missing value):
// the shortest text that reads back to the same double, with the locale's decimal separator
// when useLocale. "%.15g" would route a record whose value is a bin's upper end past its bin.
std::string ValueText(double x, bool useLocale);

} // namespace TreeOut_800

#endif
