#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/AttributedString.h"

#include <functional>
#include <vector>

namespace plat {

class LayoutManager;

/// The attributed text that layout managers lay out and text views edit. Every edit lays the
/// text out again in each of its managers, once per outermost `beginEditing`/`endEditing` pair.
/// The storage owns its layout managers.
class TextStorage : public Object {
    PLAT_OBJECT(TextStorage, Object)
public:
    static Ref<TextStorage> create(AttributedString text = {}) { return makeObject<TextStorage>(std::move(text)); }

    const AttributedString& attributedString() const { return m_text; }
    const std::string& string() const { return m_text.string(); }
    std::uint64_t length() const { return m_text.length(); }

    // Edits; ranges are cut to the text.
    void setAttributedString(AttributedString text);
    void replaceCharacters(Range range, std::string_view text);
    void replaceCharacters(Range range, const AttributedString& replacement);
    void setAttributes(const TextAttributes& attributes, Range range);
    void modifyAttributes(Range range, const std::function<void(TextAttributes&)>& change);

    /// Edits until the matching `endEditing` are laid out once, at its end; layout queries in
    /// between answer for the text as it was. Pairs nest.
    void beginEditing() { ++m_editing; }
    void endEditing();

    const std::vector<Ref<LayoutManager>>& layoutManagers() const { return m_layoutManagers; }
    /// Takes the manager from the storage it had; it lays this text out at once.
    void addLayoutManager(const Ref<LayoutManager>& manager);
    void removeLayoutManager(const Ref<LayoutManager>& manager);

protected:
    explicit TextStorage(AttributedString text)
        : m_text(std::move(text))
    {
    }

private:
    void edited();

    AttributedString m_text;
    std::vector<Ref<LayoutManager>> m_layoutManagers;
    int m_editing {};
    bool m_pending {};
};

} // namespace plat
