/*
 * Checks how the library picks locale names, reports its system encoding and sets the
 * character-type locale while it is being loaded. Names and encoding are tested directly in this
 * process. Loading happens once per process, so those tests go through RunProbe, which starts a
 * separate program with a controlled environment and turns its output into a map. The tests then
 * compare the values printed before and after the load.
 */
#include "xmlparse/EnableLocale.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace enable_locale_test {

using namespace AkXML_820;

TEST(EnableLocale, LocaleNamesFromIdentifiers) {
    // Unlisted identifiers keep their text and get ISO8859-15, even the empty one. The whole
    // identifier has to match: ja_JP gives SJIS, but ja_JP_TRADITIONAL gets the default. Both
    // Norwegian forms, nb_NO and nn_NO, become no_NO.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US", "en_US.ISO8859-1"},  {"en_GB", "en_GB.ISO8859-1"}, {"en", "en.ISO8859-1"},
        {"ja_JP", "ja_JP.SJIS"},       {"ko_KR", "ko_KR.cp949"},     {"zh_CN", "zh_CN.GBK"},
        {"zh_TW", "zh_TW.BIG5"},       {"ru_RU", "ru_RU.ISO8859-5"}, {"nb_NO", "no_NO.ISO8859-15"},
        {"nn_NO", "no_NO.ISO8859-15"}, {"de_DE", "de_DE.ISO8859-15"}, {"ja_JP_TRADITIONAL", "ja_JP_TRADITIONAL.ISO8859-15"},
        {"e", "e.ISO8859-15"},         {"", ".ISO8859-15"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocaleNameFromIdentifier(c.first), c.second) << c.first;
    // Identifiers of any length are kept whole.
    const std::string longId = "sr_Latn_RS_with_a_rather_long_variant_name@calendar=gregorian";
    EXPECT_EQ(LocaleNameFromIdentifier(longId), longId + ".ISO8859-15");
}

TEST(EnableLocale, SystemEncodingIsUTF8WhateverTheLocale) {
    EXPECT_STREQ(SystemEncoding(), "UTF-8");
    const char* before = SystemEncoding();
    // Copied into a string, because a later setlocale call may overwrite the storage behind the
    // returned pointer.
    std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "en_US.ISO-8859-1");
    // Compares addresses, not text: the same string must come back after the locale change.
    EXPECT_EQ(SystemEncoding(), before);
    EXPECT_STREQ(SystemEncoding(), "UTF-8");
    std::setlocale(LC_CTYPE, saved.c_str());
    EnableLocale();  // later calls change nothing
    EXPECT_EQ(saved, std::setlocale(LC_CTYPE, nullptr));
}

// Runs the probe program, which loads the library into a fresh process, with the environment
// variables of this process except the locale ones, plus `extra`; returns its "key=value" lines.
std::map<std::string, std::string> RunProbe(const std::vector<std::string>& extra, const char* preset = nullptr) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The equals sign in LANG= keeps that test from matching LANGUAGE, which has its own. Any
        // name starting with LC_ is dropped.
        if (entry.compare(0, 3, "LC_") == 0 || entry.compare(0, 5, "LANG=") == 0 ||
            entry.compare(0, 9, "LANGUAGE=") == 0) {
            continue;
        }
        env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, since growing the vector could move the
    // strings.
    for (std::string& s : env) envp.push_back(&s[0]);
    envp.push_back(nullptr);
    std::string probe = AK_XMLPARSE_PROBE;
    std::string library = AK_XMLPARSE_LIBRARY;
    std::string presetArg = preset != nullptr ? preset : "";
    std::vector<char*> argv = {&probe[0], &library[0]};
    // The argument is left out entirely when no preset is given, so the probe gets a shorter
    // argument list, not an empty string.
    if (preset != nullptr) argv.push_back(&presetArg[0]);
    argv.push_back(nullptr);

    int fds[2];
    // An empty map makes r["exit"] an empty string, so the callers' check for 0 fails.
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end before reading, or read would never report the end of
    // the output.
    close(fds[1]);
    std::string output;
    if (rc == 0) {
        char buffer[512];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    std::map<std::string, std::string> result;
    if (rc != 0) return result;
    int wstatus = 0;
    // Waiting comes after the pipe is drained; a child blocked on a full pipe would otherwise
    // never exit.
    waitpid(pid, &wstatus, 0);
    result["exit"] = std::to_string(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1);
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first equals sign, so a value may contain more of them.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) result[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return result;
}

TEST(EnableLocale, LoadingUnderAGermanLocaleKeepsTheDecimalPoint) {
    // The locale formats numbers with a decimal comma, so a switch of LC_NUMERIC would show.
    locale_t de = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    ASSERT_NE(de, static_cast<locale_t>(nullptr)) << "de_DE.UTF-8 is not installed (scripts/test makes it)";
    locale_t previous = uselocale(de);
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    // The thread must leave the locale before it is freed.
    uselocale(previous);
    freelocale(de);
    // Proves that this locale really prints a comma; without that, the 1.5 expected from the probe
    // would show nothing.
    ASSERT_STREQ(text, "1,5");

    auto r = RunProbe({"LC_ALL=de_DE.UTF-8"});
    ASSERT_EQ(r["exit"], "0");
    EXPECT_EQ(r["before.ctype"], "C");
    EXPECT_EQ(r["after.ctype"], "de_DE.UTF-8");  // the character type follows the environment
    EXPECT_EQ(r["after.numeric"], "C");
    EXPECT_EQ(r["after.number"], "1.5");
    EXPECT_EQ(r["after.env_LC_ALL"], "de_DE.UTF-8");
    EXPECT_EQ(r["after.env_count"], r["before.env_count"]);  // the environment is not touched
}

TEST(EnableLocale, LoadingWithoutALocaleEnvironmentChangesNothing) {
    auto r = RunProbe({});
    ASSERT_EQ(r["exit"], "0");
    EXPECT_EQ(r["after.ctype"], "C");
    EXPECT_EQ(r["after.numeric"], "C");
    EXPECT_EQ(r["after.env_LC_ALL"], "(unset)");  // no LC_ALL entry is added
    EXPECT_EQ(r["after.env_count"], r["before.env_count"]);
}

TEST(EnableLocale, AHostThatChoseALocaleKeepsIt) {
    // The preset is active before the load, so LC_ALL must not replace it.
    auto r = RunProbe({"LC_ALL=de_DE.UTF-8"}, "en_US.UTF-8");
    ASSERT_EQ(r["exit"], "0");
    EXPECT_EQ(r["before.ctype"], "en_US.UTF-8");
    EXPECT_EQ(r["after.ctype"], "en_US.UTF-8");
    EXPECT_EQ(r["after.number"], "1.5");
}

TEST(EnableLocale, AnUninstalledLocaleLeavesC) {
    // LANG decides here because RunProbe has removed the LC_ variables that take precedence.
    auto r = RunProbe({"LANG=xx_YY.NOPE"});
    ASSERT_EQ(r["exit"], "0");
    EXPECT_EQ(r["after.ctype"], "C");
}

}  // namespace enable_locale_test
