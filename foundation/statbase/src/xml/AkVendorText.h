#ifndef STATBASE_AKVENDORTEXT_H
#define STATBASE_AKVENDORTEXT_H

// The texts of the suite's own identity that its vocabularies carry. Kept in one place so
// that the PMML and Tabrix vocabularies say the same thing.
namespace AkCommon_820 {
namespace AkVendorText {

// The extender attribute value of the suite's PMML Extension elements.
constexpr char kAkExtenderName[] = "AkSuite";
// The default copyright notice of PMML headers, savexml roots and Tabrix documents.
constexpr char kAkCopyrightNotice[] = "Copyright (C) AkSuite contributors";
// The namespace URI of the Tabrix statistical-output document; the schema location is
// this URI followed by "/Tabrix_7.0.xsd".
constexpr char kAkTabrixNamespace[] = "http://xml.aksuite.example/tabrix";

} // namespace AkVendorText
} // namespace AkCommon_820

#endif
