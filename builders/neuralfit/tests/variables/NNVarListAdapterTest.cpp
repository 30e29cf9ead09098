#include "neuralfit/variables/NNCatNumEncoder.h"
#include "neuralfit/variables/NNCatVar.h"
#include "neuralfit/variables/NNContVar.h"
#include "neuralfit/variables/NNNumericUserMissing.h"
#include "neuralfit/variables/NNStringEncoder.h"
#include "neuralfit/variables/NNStringUserMissing.h"
#include "neuralfit/variables/NNVarListAdapter.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nn_var_list_adapter_test {

using namespace AkNeural_820;
using AkXML_820::AkCatVar;
using AkXML_820::AkContVar;
using AkXML_820::AkVarList;
using AkXML_820::IAkVariable;
using V = INNVariable;

// Adds a continuous variable with the host's statistics.
int AddCont(AkVarList& d, const std::string& name, double min, double max, double mean, double sd,
            IAkVariable::VariableRole role) {
    const int i = d.AddContVar(name, "", min, max, role, false, 0);
    AkContVar* v = static_cast<AkContVar*>(d.GetVarAt(i));
    v->SetMean(mean);
    v->SetStdDev(sd);
    v->SetVariableStorage(IAkVariable::RealStorage);
    return i;
}

// iris as the host describes it: R's minimum, maximum, mean and standard deviation of the
// four measurements of datasets::iris (printed with 17 digits), and Species as a string target.
AkVarList IrisDictionary() {
    AkVarList d;
    AddCont(d, "Sepal.Length", 4.2999999999999998, 7.9000000000000004, 5.8433333333333337, 0.82806612797786294, IAkVariable::InputRole);
    AddCont(d, "Sepal.Width", 2, 4.4000000000000004, 3.0573333333333332, 0.43586628493669821, IAkVariable::InputRole);
    AddCont(d, "Petal.Length", 1, 6.9000000000000004, 3.758, 1.7652982332594664, IAkVariable::InputRole);
    AddCont(d, "Petal.Width", 0.10000000000000001, 2.5, 1.1993333333333334, 0.7622376689603465, IAkVariable::InputRole);
    const int s = d.AddCatVar("Species", "", std::vector<std::string>{"setosa", "versicolor", "virginica"}, IAkVariable::TargetRole);
    d.GetVarAt(s)->SetVariableStorage(IAkVariable::StringStorage);
    return d;
}

std::string ContDump(const std::string& name, const std::string& stats, const std::string& min, const std::string& max) {
    return "Continuous variable: name = " + name + ", label = , role = Input\nReal\n\tMean = " + stats + ", min = " + min +
           ", max = " + max + ", correction = 0\n\nStart of NNLinearEncoder display\nSlope = 1\nIntercept = 0\nMin = " + min +
           "\nMax = " + max + "\nEnd of NNLinearEncoder display\n";
}

TEST(NNVarListAdapter, IrisDump) {
    const AkVarList dictionary = IrisDictionary();
    NNVarList list;
    ASSERT_TRUE(NNVarListAdapter::AkVarList2NNVarList(dictionary, list, 0));
    std::ostringstream dump;
    list.Display(dump);
    // Variances are the squares of R's standard deviations, shown with 16 digits.
    const std::string expected =
        "\nBegin display of NNVarList object.\nTotal variables: 5\nfNumContVar = 4\nfNumCatVar  = 1\n"
        "Variable 0\n" + ContDump("Sepal.Length", "5.843333333333334, variance = 0.6856935123042505", "4.3", "7.9") +
        "Variable 1\n" + ContDump("Sepal.Width", "3.057333333333333, variance = 0.189979418344519", "2", "4.4") +
        "Variable 2\n" + ContDump("Petal.Length", "3.758, variance = 3.116277852348994", "1", "6.9") +
        "Variable 3\n" + ContDump("Petal.Width", "1.199333333333333, variance = 0.5810062639821028", "0.1", "2.5") +
        "Variable 4\nCategorical variable: name = Species, label = , role = Output\n, storage = String\n"
        "\tMeasurement Level = String Categorical\n\tNumber of Categories = 3\n"
        "\tNNStringEncoder object:  Last code = 2\n\t\t0\t\tsetosa\n\t\t1\t\tversicolor\n\t\t2\t\tvirginica\n"
        "End of display for NNVarList object.\n";
    EXPECT_EQ(dump.str(), expected);
    EXPECT_EQ(list.GetNumInputs(), 4);
    EXPECT_EQ(list.GetNOutputCats(), std::vector<int>{3});
}

TEST(NNVarListAdapter, RolesStorageAndCorrection) {
    AkVarList d;
    AddCont(d, "y", 0, 10, 5, 2, IAkVariable::TargetRole);
    const int id = AddCont(d, "id", 1, 150, 75.5, 43.4, IAkVariable::RecordIDRole);
    const int unused = d.AddCatVar("notes", "", std::vector<std::string>{"a", "b"}, IAkVariable::UnusedRole);
    const int x = d.AddCatVar("x", "", std::vector<std::string>{"a", "b"}, IAkVariable::PossibleInputRole);
    d.GetVarAt(x)->SetVariableStorage(static_cast<IAkVariable::VariableStorage>(9));
    NNVarList list;
    ASSERT_TRUE(NNVarListAdapter::AkVarList2NNVarList(d, list, 0.25));
    ASSERT_EQ(list.Size(), 4);
    const NNContVar* y = static_cast<const NNContVar*>(list.GetVarAt(0));
    EXPECT_EQ(y->GetVariableRole(), V::OutputRole);
    EXPECT_EQ(y->GetVariance(), 4.0);
    EXPECT_EQ(y->GetCorrection(), 0.25);
    // The identifier and the unused field keep their positions and occupy no unit.
    EXPECT_EQ(list.GetVariableRole(id), V::UnusedRole);
    EXPECT_EQ(list.GetVariableRole(unused), V::UnusedRole);
    EXPECT_EQ(list.GetVariableRole(x), V::InputRole);
    EXPECT_EQ(list.GetVarAt(x)->GetVariableStorage(), V::UndefinedStorage);
    EXPECT_EQ(list.GetVarAt(x)->GetNumberOfCategories(), 2);
    EXPECT_EQ(static_cast<const NNStringEncoder*>(list.GetEncoderAt(x))->EncodeConst("b"), 1);
    EXPECT_EQ(list.GetNumInputs(), 2);
    EXPECT_EQ(list.GetNumInputVars(), 1);
    std::vector<int> constant;
    std::vector<int> invalid;
    EXPECT_TRUE(list.IsValidList(constant, invalid));

    struct RoleCase {
        IAkVariable::VariableRole dictionary;
        V::VariableRole neural;
    };
    const RoleCase roles[] = {
        {IAkVariable::UndefinedRole, V::InputRole}, {IAkVariable::TargetRole, V::OutputRole},
        {IAkVariable::TargetResponseRole, V::OutputRole}, {IAkVariable::FrequencyWeightRole, V::InputRole},
        {IAkVariable::InputRole, V::InputRole}, {IAkVariable::PossibleInputRole, V::InputRole},
        {IAkVariable::UnusedRole, V::UnusedRole}, {IAkVariable::RecordIDRole, V::UnusedRole},
    };
    for (const RoleCase& r : roles) EXPECT_EQ(NNVarListAdapter::AkVarRole2NNVarRole(r.dictionary), r.neural) << r.dictionary;
    for (int s = -1; s <= 8; ++s) {
        const int expected = s >= 1 && s <= 6 ? s : 0;
        EXPECT_EQ(NNVarListAdapter::AkVarRole2NNVarStorage(static_cast<IAkVariable::VariableStorage>(s)), expected) << s;
    }
}

TEST(NNVarListAdapter, CategoriesLabelsFlagsAndMissingValues) {
    AkVarList d;
    const int cont = AddCont(d, "x", 0, 10, 5, 2, IAkVariable::InputRole);
    d.GetEncoderAt(cont)->AddDiscreteUserMissing(-9.0, "");
    d.GetEncoderAt(cont)->AddDiscreteUserMissing(-8.0, "");
    d.GetEncoderAt(cont)->SetMissingInterval(90, 100);
    const int empty = d.AddCatVar("empty", "", 5, IAkVariable::NumericCategoricalLevel, IAkVariable::InputRole);
    const int labelled = d.AddCatVar("grade", "", std::vector<double>{2, 1}, std::vector<std::string>{"two", "one"}, IAkVariable::InputRole);
    d.GetEncoderAt(labelled)->AddDiscreteUserMissing(0.0, "none");
    const int flag = d.AddCatVar("flag", "", std::vector<std::string>{"no", "yes"}, IAkVariable::TargetRole);
    static_cast<AkCatVar*>(d.GetVarAt(flag))->SetBinaryFlag(true, 1);
    static_cast<AkCatVar*>(d.GetVarAt(flag))->SetOrdinalFlag(true);
    d.GetEncoderAt(flag)->AddDiscreteUserMissing(std::string("?"), "unknown");
    static_cast<AkCatVar*>(d.GetVarAt(labelled))->SetOrdinalFlag(true);
    d.SetMissingValueReplacement(labelled, "1");
    d.GetVarAt(flag)->SetFieldFormatElement(AkXML_820::XMLElement::Create("Format"));
    d.SetWeightedCount(42);
    d.SetFieldFormatsElement(AkXML_820::XMLElement::Create("Formats"));

    NNVarList list;
    ASSERT_TRUE(NNVarListAdapter::AkVarList2NNVarList(d, list, 0));
    const NNNumericUserMissing* m = static_cast<const NNNumericUserMissing*>(list.GetVarAt(cont)->GetUserMissingInfo());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetDiscreteValues(), (std::vector<double>{-9, -8}));
    EXPECT_EQ(m->GetValueLabels(), (std::vector<std::string>{"", ""}));
    ASSERT_NE(m->GetInterval(), nullptr);
    EXPECT_EQ(m->GetInterval()->GetLeftEnd(), 90.0);

    EXPECT_EQ(list.GetVarAt(empty)->GetNumberOfCategories(), 5);
    EXPECT_EQ(list.GetEncoderAt(empty)->GetNumberOfCategories(), 0);
    EXPECT_EQ(*list.GetEncoderAt(labelled)->GetValueLabels(), (std::vector<std::string>{"two", "one"}));
    EXPECT_EQ(static_cast<const NNCatNumEncoder*>(list.GetEncoderAt(labelled))->GetCateValues(), (std::vector<double>{2, 1}));
    EXPECT_EQ(list.GetVarAt(labelled)->GetUserMissingInfo()->GetNDiscreteValues(), 1);
    EXPECT_TRUE(static_cast<const NNCatVar*>(list.GetVarAt(labelled))->GetOrdinalFlag());
    ASSERT_NE(list.GetVarAt(labelled)->GetMissingValueReplacement(), nullptr);
    EXPECT_EQ(*list.GetVarAt(labelled)->GetMissingValueReplacement(), "1");

    // A flag that is also ordinal is passed on as a flag only.
    bool isFlag = false;
    int trueIndex = -1;
    static_cast<const NNCatVar*>(list.GetVarAt(flag))->GetBinaryFlag(isFlag, trueIndex);
    EXPECT_TRUE(isFlag);
    EXPECT_EQ(trueIndex, 1);
    EXPECT_FALSE(static_cast<const NNCatVar*>(list.GetVarAt(flag))->GetOrdinalFlag());
    const NNStringUserMissing* texts = static_cast<const NNStringUserMissing*>(list.GetVarAt(flag)->GetUserMissingInfo());
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->GetDiscreteValues(), std::vector<std::string>{"?"});
    EXPECT_NE(list.GetVarAt(flag)->GetFieldFormatElement(), nullptr);
    EXPECT_NE(list.GetVarAt(flag)->GetFieldFormatElement(), d.GetVarAt(flag)->GetFieldFormatElement());
    EXPECT_EQ(list.GetWeightedCount(), 42.0);
    EXPECT_NE(list.GetFieldFormatsElement(), nullptr);
}

TEST(NNVarListAdapter, RefusedDictionaries) {
    // A frequency-weight variable cannot become a field: false, the fields before it stay.
    AkVarList weighted;
    AddCont(weighted, "x", 0, 1, 0.5, 0.1, IAkVariable::InputRole);
    weighted.SetWeightVar("w", "", IAkVariable::RoundWeight);
    AddCont(weighted, "y", 0, 1, 0.5, 0.1, IAkVariable::TargetRole);
    NNVarList list;
    EXPECT_FALSE(NNVarListAdapter::AkVarList2NNVarList(weighted, list, 0));
    EXPECT_EQ(list.Size(), 1);

    // An empty dictionary converts to an empty list with its count and formats element.
    AkVarList empty;
    empty.SetWeightedCount(-3);
    empty.SetFieldFormatsElement(AkXML_820::XMLElement::Create("Formats"));
    NNVarList none;
    none.SetWeightedCount(5);
    EXPECT_TRUE(NNVarListAdapter::AkVarList2NNVarList(empty, none, 0));
    EXPECT_EQ(none.Size(), 0);
    EXPECT_EQ(none.GetWeightedCount(), 5.0);
    EXPECT_NE(none.GetFieldFormatsElement(), nullptr);

    // A name the neural list already holds is refused.
    AkVarList again;
    AddCont(again, "x", 0, 1, 0.5, 0.1, IAkVariable::InputRole);
    NNVarList taken;
    taken.AddContVar("x", "", 0, 1, 0, 1, V::InputRole, V::RealStorage, 0);
    EXPECT_FALSE(NNVarListAdapter::AkVarList2NNVarList(again, taken, 0));
}

}  // namespace nn_var_list_adapter_test
