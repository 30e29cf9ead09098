/*
 * Forwards to the two skg_800 formatters; the caller's useLocale flag reaches them unchanged.
 */
#include "NumberText.h"

#include "treeutil/SkUtils.h"


namespace TreeOut_800 {

std::string StatisticText(double x, bool useLocale) { return skg_800::Format(x, useLocale, nullptr); }

std::string ValueText(double x, bool useLocale) { return skg_800::FormatExact(x, useLocale); }

} // namespace TreeOut_800
