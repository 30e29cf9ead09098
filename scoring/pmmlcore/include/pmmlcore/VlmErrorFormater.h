#ifndef PMMLCORE_VLMERRORFORMATER_H
#define PMMLCORE_VLMERRORFORMATER_H

#include "pmmlcore/VlmMessages.h"

#include <cstdarg>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace ScoreContext {

namespace detail {

/// True for the argument types a message parameter may have: NUL-terminated texts and
/// std::string. Numbers are refused at compile time (format them into a text first).
template <typename T>
struct IsMessageText
    : std::bool_constant<std::is_same_v<std::decay_t<T>, const char*> ||
                         std::is_same_v<std::decay_t<T>, char*> ||
                         std::is_same_v<std::decay_t<T>, std::string>> {};

inline bool AppendMessageText(std::vector<std::string>& params, int limit, const char* text) {
    if (text == nullptr || static_cast<int>(params.size()) >= limit) return false;
    params.emplace_back(text);
    return true;
}

inline bool AppendMessageText(std::vector<std::string>& params, int limit,
                              const std::string& text) {
    if (static_cast<int>(params.size()) >= limit) return false;
    params.push_back(text);
    return true;
}

/// Appends the texts in order while fewer than `limit` are taken; a null text ends the list.
template <typename... Texts>
void CollectMessageTexts(std::vector<std::string>& params, int limit, const Texts&... texts) {
    static_assert((IsMessageText<Texts>::value && ...),
                  "message parameters must be texts (const char* or std::string)");
    params.reserve(static_cast<size_t>(limit > 0 ? limit : 0));
    // Left to right; the && chain stops at the first text that is not taken.
    (void)(AppendMessageText(params, limit, texts) && ...);
}

} // namespace detail

/// The message formatter: fills the placeholders of numbered message texts.
class IErrorFormater {
public:
    /// The message `id` with as many of the given texts as it has placeholders (extra texts
    /// are ignored; a null text ends the list, and placeholders without a text stay as they
    /// are). Accepts only texts. A member template, so not a virtual slot: it reaches the
    /// formatter through GetParameterNumber and Format.
    template <typename... Texts>
    std::string FormatV(int id, const Texts&... texts) {
        std::vector<std::string> params;
        detail::CollectMessageTexts(params, GetParameterNumber(id), texts...);
        return Format(id, params);
    }

    /// The message `id` with `count` NUL-terminated text arguments taken from `args` (a null
    /// argument ends the list early).
    virtual std::string VFormatN(int id, int count, va_list args) = 0;
    /// The message `id` with exactly `count` NUL-terminated text arguments (const char*).
    virtual std::string FormatN(int id, int count, ...) = 0;
    /// The message `id` with its placeholders filled from `params`; the stored text unchanged
    /// when `params` is empty or the pattern cannot be formatted; empty for an unknown id.
    virtual std::string Format(int id, const std::vector<std::string>& params) = 0;
    /// The number of placeholders of the message `id`; 0 for an unknown id.
    virtual int GetParameterNumber(int id) = 0;
    /// Enters `count` rows; false (and nothing loaded) when the first row's id already has a text.
    virtual bool LoadMessages(int count, const MessageItem* items) = 0;

protected:
    // Not deleted through the interface.
    ~IErrorFormater() = default;
};

/// The formatter over a map from message id to text. The texts are not copied: the rows given
/// to LoadMessages must outlive the formatter. Lookups never change the map, so one loaded
/// formatter serves every thread without a lock.
class VlmErrorFormater : public IErrorFormater {
public:
    /// An empty map, then LoadMessages(count, items).
    VlmErrorFormater(int count, const MessageItem* items);
    virtual ~VlmErrorFormater() = default;
    VlmErrorFormater(const VlmErrorFormater&) = delete;
    VlmErrorFormater& operator=(const VlmErrorFormater&) = delete;

    std::string VFormatN(int id, int count, va_list args) override;
    std::string FormatN(int id, int count, ...) override;
    std::string Format(int id, const std::vector<std::string>& params) override;
    int GetParameterNumber(int id) override;
    bool LoadMessages(int count, const MessageItem* items) override;

    /// The stored text of `id`, or null.
    const char* FindMessageContent(int id) const;

private:
    std::map<int, const char*> fMessages;
};

} // namespace ScoreContext

namespace AkVelmoraScore_820 {

/// The process-wide formatter holding the scoring core's message table; exceptions of the core
/// and the plug-ins are bound to it.
extern ScoreContext::VlmErrorFormater gErrorFormater;

} // namespace AkVelmoraScore_820

#endif
