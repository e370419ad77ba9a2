// Helpers of the text view and field editor tests.
#pragma once

#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/TextAttachment.h"
#include "Platform/UI/Cell.h"

#include <ostream>
#include <string>

namespace plat {

inline void PrintTo(const Range& range, std::ostream* out)
{
    *out << "{" << range.location << ", " << range.length << "}";
}

} // namespace plat

namespace test {

/// The UTF-8 text of a key's character (function keys have private-use ones).
inline std::string key(char32_t character)
{
    std::string text;
    plat::appendUTF8(text, character);
    return text;
}

/// A token field's text in brief: "[title]" for each token, the text itself otherwise.
inline std::string tokenPieces(const plat::AttributedString& text)
{
    std::string out;
    for (const plat::AttributedString::Run& run : text.runs()) {
        const plat::Ref<plat::TextAttachment>& attachment = run.attributes.attachment;
        plat::Ref<plat::Cell> cell = attachment ? plat::objectCast<plat::Cell>(attachment->attachmentCell()) : nullptr;
        out += cell ? "[" + cell->stringValue() + "]" : plat::substring(text.string(), { run.location, run.length });
    }
    return out;
}

} // namespace test
