/*
 * Sets a file name in one encoding and reads it back in the others: UTF-8, UTF-16, system,
 * code-page and generic form. The expected bytes are written out by hand or come from golden
 * files. The code-page and generic forms also depend on two global settings, the default converter
 * and the UTF-8 mode, so a test that changes either one declares a DefaultConverterGuard first.
 * ErrorCode() is checked next to the text because it reflects the last conversion, not the quality
 * of the stored name.
 */
#include "xmlparse/ExtNameStr.h"
#include "xmlparse/VORNMBConvert.h"
#include "xmlparse/VORNMBConverter.h"

#include "XmlparseTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ext_name_str_test {

using namespace AkXML_820;
using xmlparse_test::DefaultConverterGuard;
using xmlparse_test::FromLE16;
using xmlparse_test::ReadGolden;

// The literal is split before "e" because a hex escape takes in every hex digit that follows, so
// \x9Fe would be read as one escape.
const std::string kName = "Gr\xC3\xBC\xC3\x9F" "e/\xE6\x97\xA5\xE6\x9C\xAC.txt";  // Grüße/日本.txt
const std::u16string kName16 = u"Gr\u00FC\u00DFe/\u65E5\u672C.txt";

TEST(ExtNameStr, NewObjectIsEmptyAndRefreshesOnFirstGetCP) {
    ExtNameStr s;
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(s.ErrorCode(), VORNMB_OK);
    EXPECT_EQ(s.GetCP(), "");
    EXPECT_EQ(s.GetU8(), "");
    EXPECT_TRUE(s.GetU16().empty());
}

TEST(ExtNameStr, SetU8FillsEveryForm) {
    ExtNameStr s;
    EXPECT_EQ(s.SetU8(kName), VORNMB_OK);
    EXPECT_EQ(s.ErrorCode(), VORNMB_OK);
    EXPECT_FALSE(s.Empty());
    EXPECT_EQ(s.GetU8(), kName);
    EXPECT_EQ(s.GetU16(), kName16);
    EXPECT_EQ(s.GetSystem(), kName);  // the system form is UTF-8
    EXPECT_EQ(s.GetCP(), kName);      // so is the default code page here
    EXPECT_EQ(s.GetGeneric(), kName);
    EXPECT_EQ(s.Clear(), VORNMB_OK);
    EXPECT_TRUE(s.Empty());
    EXPECT_TRUE(s.GetU16().empty());
    EXPECT_EQ(s.GetCP(), "");
}

TEST(ExtNameStr, CodePageFormFollowsTheDefaultConverter) {
    DefaultConverterGuard guard;
    ExtNameStr s;
    s.SetU8("Gr\xC3\xBC\xC3\x9F" "e.txt");
    EXPECT_EQ(s.GetCP(), "Gr\xC3\xBC\xC3\x9F" "e.txt");
    // No setter runs between this line and the next GetCP, so the getter itself has to notice that
    // its stored form belongs to the previous converter.
    guard.Install("1252");
    EXPECT_EQ(s.GetCP(), "Gr\xFC\xDF" "e.txt");  // rebuilt with the new converter
    EXPECT_EQ(s.ErrorCode(), VORNMB_OK);
    EXPECT_EQ(s.GetU8(), "Gr\xC3\xBC\xC3\x9F" "e.txt");
    EXPECT_EQ(s.GetSystem(), "Gr\xC3\xBC\xC3\x9F" "e.txt");

    // A name that the code page cannot hold: "?" and status 3.
    ExtNameStr j;
    EXPECT_EQ(j.SetU8(kName), VORNMB_OK);  // the system form (UTF-8) converts
    EXPECT_EQ(j.GetCP(), "Gr\xFC\xDF" "e/??.txt");
    EXPECT_EQ(j.ErrorCode(), VORNMB_OK);   // the UTF-16 conversion of the refresh decides
    // The text comes out the same for both converters, but the status does not: it depends on
    // which conversion ran last, so "?" can occur together with VORNMB_OK.
    guard.Install("28591");
    EXPECT_EQ(j.GetCP(), "Gr\xFC\xDF" "e/??.txt");
    EXPECT_EQ(j.ErrorCode(), VORNMB_ILLEGAL);  // a lazy refresh keeps the code-page status
}

TEST(ExtNameStr, SetFromOtherForms) {
    DefaultConverterGuard guard;
    ExtNameStr s;
    std::unique_ptr<UConverter, void (*)(UConverter*)> cp1252(VORNMBConverterNew_C("1252"), ucnv_close);
    EXPECT_EQ(s.SetCP("caf\xE9", cp1252.get()), VORNMB_OK);
    EXPECT_EQ(s.GetU8(), "caf\xC3\xA9");
    EXPECT_EQ(s.GetU16(), u"caf\u00E9");
    EXPECT_EQ(s.SetU16(kName16), VORNMB_OK);
    EXPECT_EQ(s.GetU8(), kName);
    EXPECT_EQ(s.SetGeneric(kName), VORNMB_OK);  // UTF-8 mode
    EXPECT_EQ(s.GetU8(), kName);
    EXPECT_EQ(s.GetCP(cp1252.get()), "Gr\xFC\xDF" "e/??.txt");
    EXPECT_EQ(s.ErrorCode(), VORNMB_ILLEGAL);
    EXPECT_EQ(s.GetCP(), kName);  // the stored code-page form is untouched

    guard.Install("1252");
    // With the mode off, SetGeneric reads bytes through the default converter, so 1252 must be
    // installed by now for EF to mean U+00EF, which is C3 AF in UTF-8.
    SetUTF8mode(0);
    EXPECT_EQ(s.SetGeneric("na\xEFve"), VORNMB_OK);
    EXPECT_EQ(s.GetU8(), "na\xC3\xAFve");
    EXPECT_EQ(s.GetGeneric(), "na\xEFve");
}

TEST(ExtNameStr, SetSystemLeavesTheUTF16Form) {
    ExtNameStr s;
    s.SetU8("first");
    EXPECT_EQ(s.SetSystem("second/\xC3\xA9"), VORNMB_OK);
    EXPECT_EQ(s.GetSystem(), "second/\xC3\xA9");
    EXPECT_EQ(s.GetU8(), "second/\xC3\xA9");
    EXPECT_EQ(s.GetCP(), "second/\xC3\xA9");
    // The UTF-16 form still holds the name from SetU8, so after SetSystem the forms can describe
    // different names.
    EXPECT_EQ(s.GetU16(), u"first");
    EXPECT_EQ(s.SetSystem("bad\xFF"), VORNMB_OK);  // the last conversion (UTF-8 to code page) is clean
    EXPECT_EQ(s.GetU8(), "bad?");
}

TEST(ExtNameStr, CopiesDoNotCarryTheErrorCode) {
    ExtNameStr s;
    s.SetU8(kName);
    std::unique_ptr<UConverter, void (*)(UConverter*)> latin1(VORNMBConverterNew_C("28591"), ucnv_close);
    s.GetCP(latin1.get());
    ASSERT_EQ(s.ErrorCode(), VORNMB_ILLEGAL);
    ExtNameStr copy(s);
    EXPECT_EQ(copy.ErrorCode(), VORNMB_OK);
    EXPECT_EQ(copy.GetU8(), kName);
    EXPECT_EQ(copy.GetU16(), kName16);
    ExtNameStr assigned;
    // The target gets a status of its own from converting an empty name, so the VORNMB_OK after
    // the assignment shows that the VORNMB_ILLEGAL of s was not taken over.
    assigned.GetCP(latin1.get());
    assigned = s;
    EXPECT_EQ(assigned.GetU8(), kName);
    EXPECT_EQ(assigned.ErrorCode(), VORNMB_OK);
    s = *&s;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_EQ(s.GetU8(), kName);
    EXPECT_EQ(s.ErrorCode(), VORNMB_ILLEGAL);  // an assigned object keeps its own
}

TEST(ExtNameStr, ReferenceTextRoundTrips) {
    const std::string u8 = ReadGolden("utf_random.u8");
    const std::u16string u16 = FromLE16(ReadGolden("utf_random.u16le"));
    ExtNameStr s;
    EXPECT_EQ(s.SetU8(u8), VORNMB_OK);
    EXPECT_EQ(s.GetU16(), u16);
    ExtNameStr t;
    EXPECT_EQ(t.SetU16(u16), VORNMB_OK);
    EXPECT_EQ(t.GetU8(), u8);
    EXPECT_EQ(t.GetSystem(), u8);
}

}  // namespace ext_name_str_test
