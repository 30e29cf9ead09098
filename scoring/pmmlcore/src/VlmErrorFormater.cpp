/*
 * Keeps a table of message patterns by id and fills in their parameters with ICU MessageFormat.
 * FormatN passes its variadic arguments to VFormatN, which collects them into a vector for Format.
 * An unknown id gives an empty string, and a pattern that ICU cannot apply comes back as stored.
 * The table holds the caller's text pointers, so those texts must outlive the formatter.
 */
#include "pmmlcore/VlmErrorFormater.h"

#include <unicode/fmtable.h>
#include <unicode/msgfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace ScoreContext {

VlmErrorFormater::VlmErrorFormater(int count, const MessageItem* items) {
    LoadMessages(count, items);
}

bool VlmErrorFormater::LoadMessages(int count, const MessageItem* items) {
    if (count <= 0 || items == nullptr) return false;
    // Only the first id is tested: if it is known, the whole table counts as loaded and is
    // skipped. Otherwise a later id that is already present gets the new text.
    if (FindMessageContent(items[0].id) != nullptr) return false;
    for (int i = 0; i < count; ++i) fMessages[items[i].id] = items[i].text;
    return true;
}

const char* VlmErrorFormater::FindMessageContent(int id) const {
    const auto it = fMessages.find(id);
    return it == fMessages.end() ? nullptr : it->second;
}

int VlmErrorFormater::GetParameterNumber(int id) {
    const char* text = FindMessageContent(id);
    if (text == nullptr) return 0;
    UErrorCode status = U_ZERO_ERROR;
    const icu::MessageFormat pattern(icu::UnicodeString::fromUTF8(text), status);
    if (U_FAILURE(status)) return 0;
    int32_t count = 0;
    // getFormats lists one entry per top-level argument, also for plain "{n}" arguments; the
    // array belongs to the pattern object.
    (void)pattern.getFormats(count);
    return count;
}

std::string VlmErrorFormater::Format(int id, const std::vector<std::string>& params) {
    const char* stored = FindMessageContent(id);
    if (stored == nullptr) return std::string();
    // Without parameters ICU is bypassed, so braces and doubled apostrophes stay as written in the
    // pattern.
    if (params.empty()) return std::string(stored);

    const icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(stored);
    std::unique_ptr<icu::Formattable[]> args(new icu::Formattable[params.size()]);
    for (size_t i = 0; i < params.size(); ++i)
        args[i].setString(icu::UnicodeString::fromUTF8(params[i]));
    icu::UnicodeString result;
    UErrorCode status = U_ZERO_ERROR;
    icu::MessageFormat::format(pattern, args.get(), static_cast<int32_t>(params.size()), result,
                               status);
    if (U_FAILURE(status) || result.isEmpty()) return std::string(stored);
    std::string text;
    result.toUTF8String(text);
    return text;
}

std::string VlmErrorFormater::VFormatN(int id, int count, va_list args) {
    std::vector<std::string> params;
    params.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const char* text = va_arg(args, const char*);
        // A null argument ends the list early: with a count of 3 and a null second argument, one
        // parameter reaches Format.
        if (text == nullptr) break;
        params.emplace_back(text);
    }
    return Format(id, params);
}

std::string VlmErrorFormater::FormatN(int id, int count, ...) {
    va_list args;
    va_start(args, count);
    std::string text = VFormatN(id, count, args);
    va_end(args);
    return text;
}

} // namespace ScoreContext
