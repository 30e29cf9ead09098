// The model settings the translator reads from the GeneralRegressionModel element's attributes
// and leading extensions: link, distribution, trials, offset, degrees of freedom, cutoff,
// reference category and the Cox regression time and subject variables.
#include "GenRegReadingFixture.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace translator_settings_test {

using namespace AkVelmoraScore_820;
using genregtest::Ext;
using genregtest::Fragment;

// Steps 13 and 15 as the translation runs them.
std::string ReadGeneralized(Fragment& f) {
    // The extensions are read before the attributes, so when a setting is given in both forms it
    // is the attribute that arrives second and is refused. An exception in the first step keeps
    // the second from running. The result is "ok" or the error as text, the code followed by its
    // arguments in brackets, for instance E260153(loglog;value;link).
    return thrown::Outcome([&] {
        f.translator.ReadLeadingExtensions(f.reading);
        f.translator.ReadGeneralizedLinearAttributes(f.reading);
    });
}

// One link code with its text as a link extension and its text as an attribute. The cumulative
// test below reuses the struct; its rows set takesParameter to false and the flag is not looked at
// there.
struct LinkRow {
    const char* extensionText;
    const char* attributeText;
    int code;
    bool takesParameter;
};

TEST(TranslatorSettingsTest, GeneralizedLinearLinksInBothColumns) {
    // The two columns differ in one row: code 6 is "nloglog" as an extension and "loglog" as an
    // attribute. The two checks after the loop rest on this pair.
    const LinkRow rows[] = {
        {"identity", "identity", 0, false}, {"cloglog", "cloglog", 1, false},     {"log", "log", 2, false},
        {"logc", "logc", 3, false},         {"logit", "logit", 4, false},         {"negbin", "negbin", 5, true},
        {"nloglog", "loglog", 6, false},    {"oddspower", "oddspower", 7, true}, {"power", "power", 8, true},
        {"probit", "probit", 9, false},
    };
    for (const LinkRow& row : rows) {
        SCOPED_TRACE(row.extensionText);
        // The extension form; the parameter rule is not part of this check.
        Fragment byExtension(kGenRegGeneralized, kGenRegVersion4, "",
                             Ext("link", row.extensionText) + Ext("linkParameter", "0.5"));
        // Every link gets the parameter 0.5, so negbin, oddspower and power cannot fail for lack
        // of one. It also shows that a link without need of a parameter, such as identity,
        // tolerates one.
        EXPECT_EQ(ReadGeneralized(byExtension), "ok");
        EXPECT_EQ(byExtension.As<GZLRModel>().GetLinkFunction(), row.code);
        // The need is kept in the reading state and not only in the model, because the parameter
        // may still come from an attribute in the second step.
        EXPECT_EQ(byExtension.reading.linkNeedsParameter, row.takesParameter);

        // The attribute form: a link that takes a parameter needs one.
        const std::string attribute = std::string("linkFunction=\"") + row.attributeText + "\"";
        Fragment byAttribute(kGenRegGeneralized, kGenRegVersion4, attribute, "");
        // No parameter is given in this form, so codes 5, 7 and 8 end in E260115 and the other
        // seven links pass.
        EXPECT_EQ(ReadGeneralized(byAttribute),
                  row.takesParameter ? "E260115(linkParameter;GeneralRegressionModel)" : "ok");
        // This holds after a refusal too: for "power" the call has thrown, yet the model already
        // has code 8. The link is stored before the parameter rule is applied, and the exception
        // does not undo it.
        EXPECT_EQ(byAttribute.As<GZLRModel>().GetLinkFunction(), row.code);
    }
    // Each column has only its own texts.
    Fragment extensionLoglog(kGenRegGeneralized, kGenRegVersion4, "", Ext("link", "loglog"));
    // The last argument of E260153 tells the two forms apart: it is the extension's name, "link",
    // here and the attribute's name, "linkFunction", in the next check.
    EXPECT_EQ(ReadGeneralized(extensionLoglog), "E260153(loglog;value;link)");
    Fragment attributeNloglog(kGenRegGeneralized, kGenRegVersion4, "linkFunction=\"nloglog\"", "");
    EXPECT_EQ(ReadGeneralized(attributeNloglog), "E260153(nloglog;value;linkFunction)");
}

TEST(TranslatorSettingsTest, CumulativeLinksInBothColumns) {
    // The extension texts carry the prefix "cum". Removing it gives the attribute text except for
    // code 3, where "cumnloglog" corresponds to "loglog". The codes are a numbering of their own:
    // logit is 0 here but 4 among the generalized linear links.
    const LinkRow rows[] = {
        {"cumlogit", "logit", 0, false},     {"cumcauchit", "cauchit", 1, false}, {"cumcloglog", "cloglog", 2, false},
        {"cumnloglog", "loglog", 3, false}, {"cumprobit", "probit", 4, false},
    };
    for (const LinkRow& row : rows) {
        SCOPED_TRACE(row.extensionText);
        Fragment byExtension(kGenRegOrdinalGeneralized, kGenRegVersion4, "", Ext("link", row.extensionText));
        EXPECT_EQ(ReadGeneralized(byExtension), "ok");
        EXPECT_EQ(byExtension.As<OGZLRModel>().GetLinkFunction(), row.code);

        const std::string attribute = std::string("cumulativeLink=\"") + row.attributeText + "\"";
        Fragment byAttribute(kGenRegOrdinalGeneralized, kGenRegVersion4, attribute, "");
        EXPECT_EQ(ReadGeneralized(byAttribute), "ok");
        EXPECT_EQ(byAttribute.As<OGZLRModel>().GetLinkFunction(), row.code);

        // The ordinal model reads the attribute at step 1.
        Fragment ordinal(kGenRegOrdinal, kGenRegVersion3, attribute, "");
        // The call is not wrapped in Outcome, so an exception would fail the test directly. The
        // fragment is a version 3 one, which shows that the ordinal model's link attribute does
        // not depend on version 4.
        ordinal.translator.ReadOrdinalLink(ordinal.reading);
        EXPECT_EQ(ordinal.As<ORModel>().GetLinkFunction(), row.code);
    }
    Fragment extensionText(kGenRegOrdinalGeneralized, kGenRegVersion4, "", Ext("link", "logit"));
    // Kind 9 uses the same extension name "link" as kind 8 but its own list of texts, so "logit",
    // valid for kind 8, is refused here.
    EXPECT_EQ(ReadGeneralized(extensionText), "E260153(logit;value;link)");
    Fragment attributeText(kGenRegOrdinalGeneralized, kGenRegVersion4, "cumulativeLink=\"cumlogit\"", "");
    EXPECT_EQ(ReadGeneralized(attributeText), "E260153(cumlogit;value;cumulativeLink)");
    // Kind 8 does not read the cumulative link, kind 9 not the generalized linear one.
    Fragment kind8(kGenRegGeneralized, kGenRegVersion4, "cumulativeLink=\"bogus\"", "");
    // "bogus" is in neither list, so reading the attribute would have given E260153; "ok"
    // therefore proves that it was not looked at.
    EXPECT_EQ(ReadGeneralized(kind8), "ok");
    Fragment kind9(kGenRegOrdinalGeneralized, kGenRegVersion4, "linkFunction=\"bogus\"", "");
    EXPECT_EQ(ReadGeneralized(kind9), "ok");
}

TEST(TranslatorSettingsTest, AnOrdinalModelKeepsItsDefaultLinkForAnUnknownText) {
    for (const char* attribute : {"cumulativeLink=\"cumcauchit\"", "cumulativeLink=\"\"", ""}) {
        SCOPED_TRACE(attribute);
        Fragment f(kGenRegOrdinal, kGenRegVersion4, attribute, "");
        // Probit is set beforehand so that the last check shows the call left the stored link
        // alone, without relying on what a new model holds.
        f.As<ORModel>().SetLinkFunction(OrdinalModel::kProbit);
        // Here the ordinal model is more lenient than kind 9: a text from the extension column is
        // passed over, whereas kind 9 answers such a text with E260153.
        EXPECT_NO_THROW(f.translator.ReadOrdinalLink(f.reading));
        EXPECT_EQ(f.As<ORModel>().GetLinkFunction(), OrdinalModel::kProbit);
    }
}

TEST(TranslatorSettingsTest, Distributions) {
    // Unlike the links, the distributions have the same text in both forms. The codes are separate
    // from the link codes: "negbin" is 4 as a distribution and 5 as a link.
    const std::pair<const char*, int> kind8[] = {{"normal", 0}, {"binomial", 1}, {"gamma", 2},  {"igauss", 3},
                                                 {"negbin", 4}, {"poisson", 5},  {"tweedie", 6}};
    for (const auto& [text, code] : kind8) {
        SCOPED_TRACE(text);
        Fragment byExtension(kGenRegGeneralized, kGenRegVersion3, "", Ext("distribution", text));
        EXPECT_EQ(ReadGeneralized(byExtension), "ok");
        EXPECT_EQ(byExtension.As<GZLRModel>().GetDistType(), code);
        Fragment byAttribute(kGenRegGeneralized, kGenRegVersion4, std::string("distribution=\"") + text + "\"", "");
        EXPECT_EQ(ReadGeneralized(byAttribute), "ok");
        EXPECT_EQ(byAttribute.As<GZLRModel>().GetDistType(), code);
    }
    struct Refusal {
        int kind;
        std::string attributes, content, expected;
    };
    // The texts are matched with regard to case, so "Normal" is refused although "normal" is code
    // 0. "multinomial" is refused for kind 8 but passes as an attribute for kind 9, which in turn
    // refuses "normal" as an extension.
    const Refusal refusals[] = {
        {kGenRegGeneralized, "", Ext("distribution", "multinomial"), "E260153(multinomial;value;distribution)"},
        {kGenRegGeneralized, "distribution=\"Normal\"", "", "E260153(Normal;value;distribution)"},
        {kGenRegOrdinalGeneralized, "", Ext("distribution", "normal"), "E260153(normal;value;distribution)"},
        {kGenRegOrdinalGeneralized, "distribution=\"multinomial\"", "", "ok"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.expected);
        Fragment f(r.kind, kGenRegVersion4, r.attributes, r.content);
        EXPECT_EQ(ReadGeneralized(f), r.expected);
    }
}

TEST(TranslatorSettingsTest, LeadingExtensionsEndAtTheFirstOtherChild) {
    Fragment f(kGenRegGeneralized, kGenRegVersion3, "",
               Ext("modelDF", "3") + "<ParameterList/>" + Ext("modelDF", "7") + Ext("link", "bogus"));
    // The scan stops at ParameterList. Had it gone on, the second modelDF would have replaced or
    // contested the 3, and the link "bogus" would have raised E260153.
    EXPECT_EQ(ReadGeneralized(f), "ok");
    EXPECT_EQ(f.Model().GetDF(), 3.0);

    // Names the kind does not use are skipped; an empty modelDF is no setting.
    Fragment cox(kGenRegCox, kGenRegVersion3, "",
                 Ext("modelDF", "") + Ext("link", "bogus") + Ext("trialsVariable", "nope") + Ext("cutoff", "x"));
    // For kinds that use these names, the link "bogus" and a cutoff that is no number are errors,
    // so "ok" shows that the Cox model skips them before their values are checked.
    EXPECT_EQ(ReadGeneralized(cox), "ok");
    EXPECT_EQ(cox.Model().GetDF(), 0.0);

    Fragment binary(kGenRegBinaryLogistic, kGenRegVersion3, "", Ext("cutoff", "0.7") + Ext("link", "bogus"));
    EXPECT_EQ(ReadGeneralized(binary), "ok");
    // The comparison is exact, so the text must convert to the same double as the literal 0.7.
    EXPECT_EQ(binary.As<BLRModel>().GetCutoff(), 0.7);
    Fragment badCutoff(kGenRegBinaryLogistic, kGenRegVersion3, "", Ext("cutoff", "high"));
    EXPECT_EQ(ReadGeneralized(badCutoff), "E260151(high;double)");
}

TEST(TranslatorSettingsTest, LinkParameterRule) {
    // The storedParameter column is compared for kind 8 only; in the kind 9 rows its 0.0 just
    // fills the field.
    struct Case {
        const char* what;
        int kind;
        std::string attributes, content, expected;
        double storedParameter;
    };
    // The need for a parameter is judged once both forms have been read, so link and parameter may
    // come from different ones: the extension "oddspower" raises the need and the attribute "2"
    // meets it. The need is not withdrawn either: the extension "negbin" raises it, the attribute
    // "identity" takes no parameter, and the reading still ends in E260115.
    const Case cases[] = {
        {"power without a parameter", kGenRegGeneralized, "linkFunction=\"power\"", "",
         "E260115(linkParameter;GeneralRegressionModel)", 0.0},
        {"parameter as extension, link as attribute", kGenRegGeneralized, "linkFunction=\"power\"",
         Ext("linkParameter", "-1"), "ok", -1.0},
        {"link as extension, parameter as attribute", kGenRegGeneralized, "linkParameter=\"2\"",
         Ext("link", "oddspower"), "ok", 2.0},
        {"a later link without parameter keeps the need", kGenRegGeneralized, "linkFunction=\"identity\"",
         Ext("link", "negbin"), "E260115(linkParameter;GeneralRegressionModel)", 0.0},
        {"a parameter needs a number", kGenRegGeneralized, "linkParameter=\"two\"", "", "E260151(two;double)", 0.0},
        {"kind 9 reads the parameter and stores nothing", kGenRegOrdinalGeneralized, "linkParameter=\"3\"", "", "ok",
         0.0},
        {"kind 9 checks the number", kGenRegOrdinalGeneralized, "", Ext("linkParameter", "x"), "E260151(x;double)",
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fragment f(c.kind, kGenRegVersion4, c.attributes, c.content);
        EXPECT_EQ(ReadGeneralized(f), c.expected);
        if (c.kind == kGenRegGeneralized) {
            // This is checked after refusals as well: the rows that fail must leave the parameter
            // at 0.0.
            EXPECT_EQ(f.As<GZLRModel>().GetLinkParameter(), c.storedParameter);
        } else {
            // Kind 9 can only be observed through the reading state. "3" sets the flag, while "x"
            // fails in the conversion before the flag is set.
            EXPECT_EQ(f.reading.linkParameterRead, c.expected == "ok");
        }
    }
}

TEST(TranslatorSettingsTest, TrialsAndOffsets) {
    struct Case {
        const char* what;
        int kind;
        std::string attributes, content, expected;
    };
    // The code depends on what arrives second. After the extension offsetValue 1.5, the attribute
    // variable "off" gives E260223(offsetVariable;off); after the extension offsetValue 1, the
    // attribute value "2" gives E260225(2;offsetVariable), which names the refused value but still
    // offsetVariable as the setting. The forms also differ for the unused field "z": the attribute
    // turns it into the offset, the extension refuses it with E260161. The target "y" is refused
    // as trials variable in both forms.
    const Case cases[] = {
        {"offset variable in both forms", kGenRegGeneralized, "offsetVariable=\"off\"", Ext("offsetVariable", "off"),
         "E260223(offsetVariable;off)"},
        {"offset value then offset variable", kGenRegGeneralized, "offsetVariable=\"off\"",
         Ext("offsetValue", "1.5"), "E260223(offsetVariable;off)"},
        {"offset value in both forms", kGenRegOrdinalGeneralized, "offsetValue=\"2\"", Ext("offsetValue", "1"),
         "E260225(2;offsetVariable)"},
        {"an unused field as an offset attribute becomes the offset", kGenRegGeneralized, "offsetVariable=\"z\"", "",
         "ok"},
        {"an unused field as an offset extension", kGenRegGeneralized, "", Ext("offsetVariable", "z"),
         "E260161(z)"},
        {"the target as trials variable", kGenRegGeneralized, "trialsVariable=\"y\"", "", "E260161(y)"},
        {"the target as trials extension", kGenRegGeneralized, "", Ext("trialsVariable", "y"), "E260161(y)"},
        {"kind 9 has no trials", kGenRegOrdinalGeneralized, "trialsVariable=\"n\"", "", "E260223(trialsVariable;n)"},
        {"kind 9 ignores a trials value", kGenRegOrdinalGeneralized, "trialsValue=\"many\"",
         Ext("trialsValue", "x"), "ok"},
        {"trials given twice", kGenRegGeneralized, "trialsVariable=\"n\"", Ext("trialsValue", "10"),
         "E260223(trialsVariable;n)"},
        {"a trials value the model refuses", kGenRegGeneralized, "trialsValue=\"0\"", "", "E260225(0;trialsValue)"},
        {"a trials value is an integer", kGenRegGeneralized, "", Ext("trialsValue", "2.5"), "E260151(2.5;integer)"},
        {"an unknown variable", kGenRegGeneralized, "", Ext("offsetVariable", "nope"),
         "E260125(nope;DataDictionary;TransformationDictionary)"},
        {"kind 1 takes an offset variable", kGenRegMultinomialGeneralized, "offsetVariable=\"off\"", "", "ok"},
        {"kind 1 refuses a second offset", kGenRegMultinomialGeneralized, "offsetValue=\"1\"",
         Ext("offsetVariable", "off"), "E260225(1;offsetVariable)"},
        {"kind 1 reads no trials or link", kGenRegMultinomialGeneralized,
         "trialsVariable=\"y\" linkFunction=\"bogus\"", Ext("trialsVariable", "y") + Ext("link", "bogus"), "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fragment per row matters because a setting left over from an earlier row would
        // count as the first of two and cause a refusal.
        Fragment f(c.kind, kGenRegVersion4, c.attributes, c.content);
        EXPECT_EQ(ReadGeneralized(f), c.expected);
    }
}

TEST(TranslatorSettingsTest, SettingsReachTheModel) {
    Fragment gzlm(kGenRegGeneralized, kGenRegVersion4, "trialsVariable=\"n\" offsetValue=\"0.25\"", "");
    // A fatal assertion, since the values below mean nothing if the reading broke off halfway.
    ASSERT_EQ(ReadGeneralized(gzlm), "ok");
    const GZLRModel& model = gzlm.As<GZLRModel>();
    // The pointer must be checked fatally, as the next line dereferences it.
    ASSERT_NE(model.GetTrialsVar(), nullptr);
    EXPECT_EQ(model.GetTrialsVar()->GetName(), "n");
    // A trials variable and a fixed offset value are independent settings and do not exclude each
    // other, unlike two offsets or two trials settings.
    EXPECT_EQ(model.GetOffsetKind(), RegressionModel::kOffsetFixed);
    EXPECT_EQ(model.GetOffsetValue(), 0.25);

    Fragment trials(kGenRegGeneralized, kGenRegVersion3, "", Ext("trialsValue", "12"));
    ASSERT_EQ(ReadGeneralized(trials), "ok");
    EXPECT_EQ(trials.As<GZLRModel>().GetTrialsValue(), 12);

    // The attribute's offset variable takes the offset role; the multinomial model of a
    // generalized linear fit receives it as the generalized linear model does.
    Fragment mlr(kGenRegMultinomialGeneralized, kGenRegVersion4, "offsetVariable=\"z\"", "");
    ASSERT_EQ(ReadGeneralized(mlr), "ok");
    // The role is assigned by the reading itself: "z" is the unused field that the extension form
    // refuses in the test above.
    EXPECT_EQ(mlr.Model().GetVarRole("z"), RegressionModel::kRoleOffset);
    ASSERT_NE(mlr.Model().GetOffsetVar(), nullptr);
    EXPECT_EQ(mlr.Model().GetOffsetVar()->GetName(), "z");

    // An extension's offset variable keeps the mining schema's role.
    Fragment extension(kGenRegGeneralized, kGenRegVersion3, "", Ext("offsetVariable", "off"));
    ASSERT_EQ(ReadGeneralized(extension), "ok");
    EXPECT_EQ(extension.Model().GetVarRole("off"), ScoreModel::kRolePredictor);
    // The offset "off" leaves the flag down; the next test shows the case that raises it.
    EXPECT_FALSE(extension.Model().NeedDerivedPredictor());
}

TEST(TranslatorSettingsTest, AVariableFromTheDerivedFieldsMarksTheModel) {
    // The trailing true is passed only by the two fragments of this test, which name "dOff"; the
    // other fragments leave the fixture's default.
    Fragment f(kGenRegGeneralized, kGenRegVersion3, "", Ext("offsetVariable", "dOff"), true);
    ASSERT_EQ(ReadGeneralized(f), "ok");
    EXPECT_TRUE(f.Model().NeedDerivedPredictor());
    ASSERT_NE(f.Model().GetOffsetVar(), nullptr);
    EXPECT_EQ(f.Model().GetOffsetVar()->GetName(), "dOff");

    // The ordinal model's offset is looked up without marking.
    Fragment ordinal(kGenRegOrdinal, kGenRegVersion3, "offsetVariable=\"dOff\"", "", true);
    EXPECT_EQ(thrown::Outcome([&] { ordinal.translator.ReadOrdinalOffset(ordinal.reading); }), "ok");
    // The flag stays down although the same variable raised it for kind 8 above, so a caller
    // cannot rely on it to learn that an ordinal offset is a derived field.
    EXPECT_FALSE(ordinal.Model().NeedDerivedPredictor());
}

TEST(TranslatorSettingsTest, OrdinalOffset) {
    struct Case {
        const char* what;
        std::string attributes, expected;
        int offsetKind;
    };
    // The offset value is handled before the variable. With both given, the 1 is already stored
    // when "off" is refused, so the model keeps kOffsetFixed after the error. The categorical "g",
    // the unknown "q" and the text "a" are refused before anything is stored, which leaves
    // kOffsetNone.
    const Case cases[] = {
        {"value", "offsetValue=\"-0.5\"", "ok", RegressionModel::kOffsetFixed},
        {"variable", "offsetVariable=\"off\"", "ok", RegressionModel::kOffsetVariable},
        {"value and variable", "offsetValue=\"1\" offsetVariable=\"off\"", "E260223(offsetVariable;off)",
         RegressionModel::kOffsetFixed},
        {"a categorical variable", "offsetVariable=\"g\"", "E260179(categorical;optype;g;continuous)",
         RegressionModel::kOffsetNone},
        {"an unknown variable", "offsetVariable=\"q\"", "E260125(q;DataDictionary;TransformationDictionary)",
         RegressionModel::kOffsetNone},
        {"a value that is no number", "offsetValue=\"a\"", "E260151(a;double)", RegressionModel::kOffsetNone},
        {"empty attributes are no setting", "offsetValue=\"\" offsetVariable=\"\"", "ok", RegressionModel::kOffsetNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fragment f(kGenRegOrdinal, kGenRegVersion4, c.attributes, "");
        EXPECT_EQ(thrown::Outcome([&] { f.translator.ReadOrdinalOffset(f.reading); }), c.expected);
        // The kind is compared after failures too, which pins down how far the reading got before
        // it threw.
        EXPECT_EQ(f.Model().GetOffsetKind(), c.offsetKind);
    }
}

TEST(TranslatorSettingsTest, ModelDFAttribute) {
    Fragment f(kGenRegGeneralized, kGenRegVersion3, "modelDF=\"4\"", "");
    // The modelDF attribute has a reading step of its own; the extension of the same name is
    // handled by ReadLeadingExtensions.
    f.translator.ReadModelDF(f.reading);
    EXPECT_EQ(f.Model().GetDF(), 4.0);
    Fragment bad(kGenRegGeneralized, kGenRegVersion3, "modelDF=\"four\"", "");
    EXPECT_EQ(thrown::Outcome([&] { bad.translator.ReadModelDF(bad.reading); }), "E260151(four;double)");
}

TEST(TranslatorSettingsTest, Version4CoxAttributes) {
    Fragment f(kGenRegCox, kGenRegVersion4, "endTimeVariable=\"t\" startTimeVariable=\"t0\" subjectIDVariable=\"id\"",
               "");
    f.translator.ReadVersion4Attributes(f.reading);
    const CoxRegModel& model = f.As<CoxRegModel>();
    EXPECT_EQ(model.GetEndTimeVariableName(), "t");
    EXPECT_EQ(model.GetStartTimeVariableName(), "t0");
    EXPECT_EQ(model.GetSubjectVariableName(), "id");
    // Storing the names is not enough: the variables also change their roles, with start and end
    // time sharing one role.
    EXPECT_EQ(f.Model().GetVarRole("t"), ScoreModel::kRoleSurvivalTime);
    EXPECT_EQ(f.Model().GetVarRole("t0"), ScoreModel::kRoleSurvivalTime);
    EXPECT_EQ(f.Model().GetVarRole("id"), ScoreModel::kRoleSubject);

    // A name outside the data dictionary is kept without a role and nothing fails.
    Fragment unknown(kGenRegCoxExtended, kGenRegVersion4, "endTimeVariable=\"tt\" startTimeVariable=\"nope\"", "");
    // The attribute form is more lenient than the extension form, where an unknown end time raises
    // E260125. This fragment also gives no subject, so a missing subjectIDVariable is no error.
    EXPECT_EQ(thrown::Outcome([&] { unknown.translator.ReadVersion4Attributes(unknown.reading); }), "ok");
    EXPECT_EQ(unknown.As<CoxRegModel>().GetEndTimeVariableName(), "tt");
    EXPECT_EQ(unknown.As<CoxRegModel>().GetStartTimeVariableName(), "nope");
    EXPECT_EQ(unknown.Model().GetVarRole("nope"), ScoreModel::kRoleAbsent);

    // Of the three attributes the end time is the required one in version 4; a start time alone
    // does not make up for it.
    Fragment missing(kGenRegCox, kGenRegVersion4, "startTimeVariable=\"t0\"", "");
    EXPECT_EQ(thrown::Outcome([&] { missing.translator.ReadVersion4Attributes(missing.reading); }),
              "E260120(endTimeVariable;GeneralRegressionModel)");

    // 3.x documents give the end time as an extension only.
    Fragment older(kGenRegCox, kGenRegVersion3, "endTimeVariable=\"t\"", "");
    older.translator.ReadVersion4Attributes(older.reading);
    // The attribute names the known field "t", so the unset name comes from the version and not
    // from a failed lookup.
    EXPECT_EQ(older.As<CoxRegModel>().GetEndTimeVariableName(), "");
    Fragment olderMissing(kGenRegCox, kGenRegVersion3, "", "");
    // The requirement for an end time is tied to version 4 as well: this step lets a version 3
    // model without one pass.
    EXPECT_EQ(thrown::Outcome([&] { olderMissing.translator.ReadVersion4Attributes(olderMissing.reading); }), "ok");
}

TEST(TranslatorSettingsTest, Version4ReferenceCategory) {
    Fragment f(kGenRegBinaryLogistic, kGenRegVersion4, "targetReferenceCategory=\"b\"", "");
    // The same method serves the Cox and the binary logistic kinds, so a change for one of them
    // has to keep the other's attributes working.
    f.translator.ReadVersion4Attributes(f.reading);
    EXPECT_EQ(f.As<BLRModel>().GetTargetReferenceCategory(), "b");
    Fragment older(kGenRegBinaryLogistic, kGenRegVersion3, "targetReferenceCategory=\"b\"", "");
    older.translator.ReadVersion4Attributes(older.reading);
    // The version decides here too: the same attribute in a version 3 fragment does not reach the
    // model.
    EXPECT_EQ(older.As<BLRModel>().GetTargetReferenceCategory(), "");
}

TEST(TranslatorSettingsTest, CoxTimeExtensions) {
    Fragment f(kGenRegCox, kGenRegVersion3, "",
               Ext("endTimeVariable", "t") + Ext("startTimeVariable", "t0") + Ext("subjectIDVariable", "id"));
    // The extension forms are taken up by the leading-extension step, so ReadVersion4Attributes is
    // not needed for them.
    ASSERT_EQ(ReadGeneralized(f), "ok");
    EXPECT_EQ(f.As<CoxRegModel>().GetEndTimeVariableName(), "t");
    EXPECT_EQ(f.As<CoxRegModel>().GetStartTimeVariableName(), "t0");
    EXPECT_EQ(f.As<CoxRegModel>().GetSubjectVariableName(), "id");
    // The roles match those that the version 4 attributes assign, so both ways leave the model in
    // the same state.
    EXPECT_EQ(f.Model().GetVarRole("t"), ScoreModel::kRoleSurvivalTime);
    EXPECT_EQ(f.Model().GetVarRole("id"), ScoreModel::kRoleSubject);

    Fragment unknown(kGenRegCox, kGenRegVersion3, "", Ext("endTimeVariable", "when"));
    // Unlike the attribute form, which keeps an unknown name without a role, the extension form
    // must find the variable and fails otherwise.
    EXPECT_EQ(ReadGeneralized(unknown), "E260125(when;DataDictionary;TransformationDictionary)");
}

}  // namespace translator_settings_test
