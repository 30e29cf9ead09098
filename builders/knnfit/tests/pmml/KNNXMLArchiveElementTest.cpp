// The spooled element: its spool file (made exclusively, owner-only, removed with the element),
// the copy of its content into the output and its failures.
#include "knnfit/common/KNNPMMLTags.h"
#include "knnfit/pmml/KNNXMLArchiveElement.h"

#include "statbase/xml/ExportFormat.h"

#include "ChildInTempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace knnxml_archive_element_test {

using AkXML_820::ExportFormat;
using AkXML_820::XMLElement;
using AkXML_820::XMLString;
using KNNPMML_800::KNNXMLArchiveElement;
namespace fs = std::filesystem;

// The text goes in as an XMLString, so its special characters are escaped on writing. Callers pass
// the returned pointer straight to AddElement and do not delete it.
XMLElement* Row(const std::string& text) {
    XMLElement* row = XMLElement::Create("Row");
    row->AddElement(XMLString::Create(text));
    return row;
}

// The format is taken by reference because writing changes its switches, and some tests look at
// them afterwards.
std::string Written(const XMLElement& element, ExportFormat& format) {
    std::ostringstream out;
    element.ToStream(out, format, false);
    return out.str();
}

// Lists one level only, in no particular order, so callers check the number of entries or a sole
// entry.
std::vector<fs::path> Files(const fs::path& directory) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(directory)) files.push_back(entry.path());
    return files;
}

TEST(KNNXMLArchiveElement, SpoolFileIsPrivateNamedInTheDirectoryAndRemovedWithTheElement) {
    childdir::TempDir dir("knnspool");
    ASSERT_FALSE(dir.Path().empty());
    std::string path;
    {
        std::unique_ptr<KNNXMLArchiveElement> element(KNNXMLArchiveElement::Create("SimpleTable", false, dir.Path().string() + "/"));
        ASSERT_NE(element, nullptr);
        path = element->GetFileName();
        const std::vector<fs::path> files = Files(dir.Path());
        ASSERT_EQ(files.size(), 1u);
        // Canonical paths are compared because the directory was passed with a trailing slash and
        // may be reached through a symbolic link; the spellings could differ for the same file.
        EXPECT_EQ(fs::canonical(files[0]), fs::canonical(path));
        const std::string name = files[0].filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(name.rfind("_knn", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        element->AddElement(Row("1;2"));
        EXPECT_FALSE(element->IsTempFileError());
    }
    // The element was destroyed at the end of the block above, while the directory still exists,
    // so the file's absence is the element's own doing.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(Files(dir.Path()).empty());
}

TEST(KNNXMLArchiveElement, EmptyOrDefaultDirectoryTextMeansTheTemporaryDirectory) {
    childdir::TempDir dir("knntmpdir");
    const char* old = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer getenv returned. Later the
    // pointer is only tested for null, to tell an unset variable from an empty one.
    const std::string saved = old != nullptr ? old : "";
    ::setenv("TMPDIR", dir.Path().c_str(), 1);
    for (const std::string& text : {std::string(), KNNPMMLTags_800::kDefaultTempDir}) {
        EXPECT_EQ(KNNXMLArchiveElement::SpoolDirectory(text), dir.Path().string()) << text;
        std::unique_ptr<KNNXMLArchiveElement> element(KNNXMLArchiveElement::Create("T", false, text));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(fs::path(element->GetFileName()).parent_path(), dir.Path());
    }
    ::unsetenv("TMPDIR");
    // With TMPDIR unset the fallback is /tmp.
    EXPECT_EQ(KNNXMLArchiveElement::SpoolDirectory(""), "/tmp");
    if (old != nullptr) ::setenv("TMPDIR", saved.c_str(), 1);
    // A directory given explicitly is returned unchanged and takes precedence over the
    // environment.
    EXPECT_EQ(KNNXMLArchiveElement::SpoolDirectory("/var/x"), "/var/x");
}

TEST(KNNXMLArchiveElement, ADirectoryThatCannotTakeTheFileGivesNoElement) {
    childdir::TempDir dir("knnro");
    // A regular file in place of the directory fails for every user.
    const fs::path file = dir.Path() / "plain";
    childdir::WriteFile(file, "x");
    // A path below a regular file cannot be opened whatever the user's rights, so this case also
    // holds for the superuser, whom permission bits do not stop.
    EXPECT_EQ(KNNXMLArchiveElement::Create("T", false, file.string()), nullptr);
    EXPECT_EQ(KNNXMLArchiveElement::Create("T", false, (dir.Path() / "missing").string()), nullptr);
    if (::geteuid() != 0) {  // a read-only directory stops everyone but the superuser
        const fs::path locked = dir.Path() / "locked";
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(KNNXMLArchiveElement::Create("T", false, locked.string()), nullptr);
        // Write permission comes back before the directory is listed and cleaned up. The listing
        // shows that the failed attempt left no file behind.
        fs::permissions(locked, fs::perms::owner_all);
        EXPECT_TRUE(Files(locked).empty());
    }
}

TEST(KNNXMLArchiveElement, WithoutChildrenTheStartTagCloses) {
    std::unique_ptr<KNNXMLArchiveElement> element(KNNXMLArchiveElement::Create("SimpleTable", false, ""));
    ASSERT_NE(element, nullptr);
    element->AddAttribute("name", "originalData");
    ExportFormat format;
    EXPECT_EQ(Written(*element, format), "\n<SimpleTable\nname=\"originalData\"/>");
    // A new format starts with indentation off, so these two checks show that writing the element
    // turned the switches on, even with no child to copy.
    EXPECT_TRUE(format.IsNewParagraph());
    EXPECT_TRUE(format.HasIndentation());
}

TEST(KNNXMLArchiveElement, ChildrenAreCopiedLineByLineAndEmptyLinesDropped) {
    std::unique_ptr<KNNXMLArchiveElement> element(KNNXMLArchiveElement::Create("T", false, ""));
    ASSERT_NE(element, nullptr);
    // AddElement returns the number of children so far; the string below counts as one although it
    // holds several line breaks.
    EXPECT_EQ(element->AddElement(Row("1;a&b<c")), 1);
    // A string child is copied as it stands: its bare & and < stay unescaped, unlike those of the
    // Row before it, and its blank lines vanish.
    EXPECT_EQ(element->AddElement(std::string("\n\n<Raw a=\"&amp;\">x & y < z</Raw>\n")), 2);
    EXPECT_EQ(element->AddElement(Row("2")), 3);
    const std::string rows = "\n<Row>1;a&amp;b&lt;c</Row>\n<Raw a=\"&amp;\">x & y < z</Raw>\n<Row>2</Row>";

    ExportFormat plain;
    EXPECT_EQ(Written(*element, plain), "\n<T>" + rows + "\n</T>");
    // Written again (any number of times) from the start of the file, also into a string.
    std::string text;
    // A fresh format is needed, since the first write leaves indentation on in the one it used and
    // the rows would then gain tabs.
    ExportFormat again;
    element->ToString(text, again);
    EXPECT_EQ(text, "\n<T>" + rows + "\n</T>");

    // With indentation each line gets the tabs of the element's level plus one.
    ExportFormat indented;
    // The element is written at level 0, so its rows get one tab and its closing tag none.
    indented.SetIndentation(true);
    EXPECT_EQ(Written(*element, indented),
              "\n<T>\n\t<Row>1;a&amp;b&lt;c</Row>\n\t<Raw a=\"&amp;\">x & y < z</Raw>\n\t<Row>2</Row>\n</T>");
}

TEST(KNNXMLArchiveElement, InsideATreeTheSwitchesAreOnAfterwards) {
    // The root lives on the stack, while the children are handed over through AddElement and not
    // deleted here.
    XMLElement root("R");
    auto* spooled = KNNXMLArchiveElement::Create("S", false, "");
    ASSERT_NE(spooled, nullptr);
    spooled->AddElement(Row("1"));
    root.AddElement(spooled);
    XMLElement* after = XMLElement::Create("A");
    after->AddElement(XMLElement::Create("B"));
    root.AddElement(after);
    ExportFormat format;
    // The format starts unindented, so S and its row have no tabs. Writing S switches indentation
    // on, and from there the levels show: one tab for A, two for B, none for the closing R.
    EXPECT_EQ(Written(root, format), "\n<R>\n<S>\n<Row>1</Row>\n</S>\n\t<A>\n\t\t<B/>\n\t</A>\n</R>");
}

TEST(KNNXMLArchiveElement, TwoThreadsGetDistinctFiles) {
    childdir::TempDir dir("knnthreads");
    constexpr int kEach = 50;
    // Both vectors have their full size before the threads start and each thread fills only its
    // own, so they need no lock.
    std::vector<std::unique_ptr<KNNXMLArchiveElement>> first(kEach), second(kEach);
    const auto make = [&dir](std::vector<std::unique_ptr<KNNXMLArchiveElement>>& into, const std::string& text) {
        for (auto& element : into) {
            element.reset(KNNXMLArchiveElement::Create("T", false, dir.Path().string()));
            // A null element is skipped here and reported after the join, where the main thread
            // asserts on every entry.
            if (element) element->AddElement(Row(text));
        }
    };
    // std::thread copies its arguments, so std::ref is needed for the lambda to fill the caller's
    // vectors.
    std::thread a(make, std::ref(first), "a");
    std::thread b(make, std::ref(second), "b");
    a.join();
    b.join();
    std::set<std::string> names;
    for (auto* list : {&first, &second})
        for (auto& element : *list) {
            ASSERT_NE(element, nullptr);
            names.insert(element->GetFileName());
        }
    // The set merges equal names, so a size of 100 means that no two elements shared a file.
    EXPECT_EQ(names.size(), 2u * kEach);
    ExportFormat f1, f2;
    // One element from each thread is written out to show that its file holds just its own row,
    // with nothing from the other thread.
    EXPECT_EQ(Written(*first[7], f1), "\n<T>\n<Row>a</Row>\n</T>");
    EXPECT_EQ(Written(*second[7], f2), "\n<T>\n<Row>b</Row>\n</T>");
    // Clearing the vectors destroys the elements and with them their files, which must happen
    // before the directory is checked for being empty.
    first.clear();
    second.clear();
    EXPECT_TRUE(Files(dir.Path()).empty());
}

}  // namespace knnxml_archive_element_test
