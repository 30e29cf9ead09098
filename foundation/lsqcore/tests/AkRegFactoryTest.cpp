/*
 * Checks which component a factory builds from a settings object, and what status it leaves when
 * it builds none. The settings' model type makes the choice, and the raw pointer that comes back
 * belongs to the caller, so the tests wrap it in a unique_ptr. A null result has two meanings,
 * told apart by the factory's status: an unhandled type leaves it OK, while unusable settings set
 * an error code.
 */
#include "lsqcore/AkRegFactory.h"

#include "lsqcore/AkGLMComponent.h"
#include "lsqcore/AkLogComponent.h"
#include "lsqcore/AkLogRegSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace ReVero_820 {
namespace ak_reg_factory_test {

// Settings of another model type (2: ordinal thresholds in the parameter layout).
class OtherSettings : public AkRegSettings {
public:
    int GetModelType() const override { return 2; }
};

// Answers type 1 without being logistic settings.
class FakeLogisticSettings : public AkRegSettings {
public:
    int GetModelType() const override { return 1; }
};

TEST(AkRegFactoryTest, ComponentByModelType) {
    AkRegFactory factory;
    {
        AkRegSettings s;
        s.SetDependent(0);
        std::unique_ptr<IAkRegComponent> c(factory.CreateRegAlgorithm(s));
        ASSERT_NE(c, nullptr);
        EXPECT_NE(dynamic_cast<AkGLMComponent*>(c.get()), nullptr);
        EXPECT_EQ(c->GetModelType(), 0);
        EXPECT_TRUE(factory.GetStatus().IsOK());
    }
    {
        AkLogRegSettings s;
        s.SetDependent(0);
        // The count of 3 must survive into the component's own settings, where it is read back
        // below.
        s.SetDependentRefCat(-1, 3);
        std::unique_ptr<IAkRegComponent> c(factory.CreateRegAlgorithm(s));
        ASSERT_NE(c, nullptr);
        auto* log = dynamic_cast<AkLogComponent*>(c.get());
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(c->GetModelType(), 1);
        EXPECT_EQ(static_cast<const AkLogRegSettings&>(c->GetCompSettings()).GetDependentNCategs(), 3);
    }
    {
        OtherSettings s;
        s.SetDependent(0);
        // Null with an OK status means the type is not handled, so a caller must test the pointer
        // too.
        EXPECT_EQ(factory.CreateRegAlgorithm(s), nullptr);
        EXPECT_TRUE(factory.GetStatus().IsOK());
    }
}

TEST(AkRegFactoryTest, InvalidSettingsAndForeignTypeOne) {
    AkRegFactory factory;
    AkLogRegSettings none;
    EXPECT_EQ(factory.CreateRegAlgorithm(none), nullptr);
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), 301);
    AkLogRegSettings empty;
    empty.SetDependent(0);
    // With neither intercept nor effect the model has no terms, which gives 302 although a
    // dependent is set.
    empty.SetInterceptUse(false);
    EXPECT_EQ(factory.CreateRegAlgorithm(empty), nullptr);
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), 302);
    // Type 1 alone is not enough: an object that is not AkLogRegSettings is refused with 303.
    FakeLogisticSettings fake;
    fake.SetDependent(0);
    EXPECT_EQ(factory.CreateRegAlgorithm(fake), nullptr);
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), 303);
}

}  // namespace ak_reg_factory_test
} // namespace ReVero_820
