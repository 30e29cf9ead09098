/*
 * Checks the small shared pieces of the tree family one by one: the status object and its texts,
 * the missing value, the environment settings, the storage base class, reference counting and the
 * in-memory record source. The tests share no state; each builds its own objects. Several pin down
 * contracts that other code leans on, such as which objects a copy shares and what HasMore answers
 * at the end or on a failure.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "VectorTreeRecords.h"
#include "treecommon/AkStatus.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/RefCount.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TempFileStorage.h"
#include "treecommon/TreeStatusCodes.h"

namespace tree_common_test {

using namespace AkTree_800;

TEST(TreeAkStatus, OkErrorAndWarning) {
    struct Case { long code; bool warning; bool ok; bool error; };
    // A status is OK when its code is 0 or its warning flag is set, and an error in the remaining
    // case. So 10031 without the flag is an error, while 10034 with it is OK.
    const Case cases[] = {
        {0, false, true, false},
        {0, true, true, false},         // success answered as a warning is still OK
        {10031, false, false, true},
        {10034, true, true, false},     // a warning is OK and not an error
        {1, true, true, false},
    };
    for (const Case& c : cases) {
        AkStatus s(c.code, c.warning);
        EXPECT_EQ(s.IsOK(), c.ok) << c.code;
        EXPECT_EQ(s.IsError(), c.error) << c.code;
        EXPECT_EQ(s.GetErrorCode(), c.code);
    }
    EXPECT_TRUE(AkStatus().IsOK());
    // The status also travels as an exception, so its code must survive the throw and the copy
    // made by catching it by value.
    try {
        throw AkStatus(TreeStatusCodes::kCacheFailure, false);
    } catch (AkStatus s) {
        EXPECT_EQ(s.GetErrorCode(), 10031);
    }
    for (long code = TreeStatusCodes::kFirstTreeCode; code <= TreeStatusCodes::kLastTreeCode; ++code) {
        // The reserved codes have no text, so the loop leaves them out.
        if (code == 10016 || code == 10019 || code == 10023) continue;
        EXPECT_STRNE(TreeStatusCodes::StatusText(code), "") << code;
    }
}

TEST(TreeSystemMissing, IsTheFoundationsMissingValueNotNaN) {
    // Exact equality is meant here: the value is a marker to compare with, not the result of a
    // calculation.
    EXPECT_EQ(systemMissingValue(), -DBL_MAX);
}

TEST(TreeEnvironmentSettings, Defaults) {
    EnvironmentSettings env;
    EXPECT_STREQ(env.GetTempDirectory(), "");
    EXPECT_EQ(env.GetMemBufSize(), 64 * 1024 * 1024);
    EXPECT_EQ(env.GetNumExtSortTempFiles(), 16);
    EXPECT_EQ(env.GetCompressionLevel(), EnvironmentSettings::kCompressionNone);
    EXPECT_FALSE(env.HasHostStorage());
    env.SetCPTempDirectory("/tmp");
    EXPECT_STREQ(env.GetTempDirectory(), "/tmp");
    env.SetCPTempDirectory(nullptr);
    EXPECT_STREQ(env.GetTempDirectory(), "");
}

// Overrides nothing but the id, so that a registry entry can be recognised; the other operations
// keep the base answers.
class NamedStorage : public TempFileStorage {
public:
    explicit NamedStorage(int id) : fId(id) {}
    int GetSeqId() const override { return fId; }
private:
    int fId;
};

TEST(TreeEnvironmentSettings, CopiesShareTheRegistryAndPrototype) {
    // Lives on the stack and is declared before the environments, so it outlives them, and none of
    // them may delete it.
    NamedStorage prototype(-1);
    EnvironmentSettings a;
    a.SetStoragePrototype(&prototype);
    // The copy constructor, Clone and assignment are each used once, so a, b, c and d must all end
    // up with one registry.
    EnvironmentSettings b = a;
    std::unique_ptr<EnvironmentSettings> c(b.Clone());
    EnvironmentSettings d;
    d = *c;
    const EnvironmentSettings& constA = a;
    // The list can be extended even through a const environment, and the entry must then show up
    // in all four.
    constA.GetStorageRegistry().push_back(std::make_shared<NamedStorage>(0));
    c->GetStorageRegistry().push_back(std::make_shared<NamedStorage>(1));
    for (const EnvironmentSettings* e : {&a, &b, c.get(), &d}) {
        ASSERT_EQ(e->GetStorageRegistry().size(), 2u);
        EXPECT_EQ(e->GetStorageRegistry()[1]->GetSeqId(), 1);
        EXPECT_EQ(e->GetStoragePrototype(), &prototype);
    }
    // A fresh environment has a registry of its own.
    EXPECT_TRUE(EnvironmentSettings().GetStorageRegistry().empty());
}

TEST(TreeTempFileStorage, BaseAnswers) {
    TempFileStorage s;
    EXPECT_TRUE(s.Open("x", 1, EnvironmentSettings::kCompressionNone));
    char buf[4];
    EXPECT_EQ(s.Read(buf, 4), 0);
    EXPECT_EQ(s.Write(buf, 4), 0);
    EXPECT_EQ(s.GetFileName(), "abc");
    EXPECT_EQ(s.GetSeqId(), -1);
    EXPECT_EQ(s.Clone(), nullptr);
    EXPECT_EQ(s.GetNewObj(), nullptr);
}

// Adds one to an outside counter when destroyed, so a test can see the deletion after the object
// is gone.
class Counted : public RefCount {
public:
    explicit Counted(int* deaths) : fpDeaths(deaths) {}
    ~Counted() override { ++*fpDeaths; }
private:
    int* fpDeaths;
};

TEST(TreeRefCount, ReleasedAtZeroAndCopiesCountAlone) {
    int deaths = 0;
    Counted* a = new Counted(&deaths);
    RefCount::AddRef(a);
    RefCount::AddRef(a);
    // Copies fpDeaths but not the count: a holds 2 references at this point, while b starts at 0.
    Counted* b = new Counted(*a);
    EXPECT_EQ(b->GetRefCount(), 0);
    RefCount::Release(a);
    EXPECT_EQ(deaths, 0);
    // The second release brings the count from 2 to 0 and deletes a, which must not be touched
    // after this.
    RefCount::Release(a);
    EXPECT_EQ(deaths, 1);
    RefCount::AddRef(b);
    RefCount::Release(b);
    EXPECT_EQ(deaths, 2);
}

TEST(TreeVectorRecords, PassesAndFailHooks) {
    VectorTreeRecords src({{1, 2}, {3, 4}, {5, 6}});
    int n = 0;
    while (src.HasMore() == 0) {
        TRecord<double>* r = src.Next();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetSize(), 2u);
        // The records start with 1, 3 and 5, which is 1 + 2 * n for n = 0, 1 and 2.
        EXPECT_EQ((*r)[0], 1 + 2 * n);
        ++n;
    }
    EXPECT_EQ(n, 3);
    // HasMore answers 0 while records remain; reason 1 stands for the plain end of the data.
    EXPECT_EQ(src.GetFailReason(), 1);
    EXPECT_EQ(src.Next(), nullptr);
    EXPECT_TRUE(src.NewPass());
    // One record is still delivered, then HasMore answers the given reason 7 in place of 0.
    src.FailAfter(1, 7);
    EXPECT_EQ(src.HasMore(), 0);
    src.Next();
    EXPECT_EQ(src.HasMore(), 7);
    EXPECT_EQ(src.GetFailReason(), 7);
    src.FailNewPass(true);
    EXPECT_FALSE(src.NewPass());
    EXPECT_EQ(src.GetPasses(), 2);
}

}  // namespace tree_common_test
