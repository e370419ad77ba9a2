/*
 * Changes the attributed text and passes the changes on to the layout managers. Each mutator
 * changes the text first and then calls edited(), which notifies the managers at once or, while
 * editing is open, only marks a change as pending. The outermost endEditing() turns that mark into
 * a single notification.
 */
#include "Platform/Graphics/TextStorage.h"

#include "Platform/Graphics/LayoutManager.h"

#include <algorithm>

namespace plat {

PLAT_DEFINE_CLASS(TextStorage)

void TextStorage::setAttributedString(AttributedString text)
{
    m_text = std::move(text);
    edited();
}

void TextStorage::replaceCharacters(Range range, std::string_view text)
{
    m_text.replaceCharacters(range, text);
    edited();
}

void TextStorage::replaceCharacters(Range range, const AttributedString& replacement)
{
    m_text.replaceCharacters(range, replacement);
    edited();
}

void TextStorage::setAttributes(const TextAttributes& attributes, Range range)
{
    m_text.setAttributes(attributes, range);
    edited();
}

void TextStorage::modifyAttributes(Range range, const std::function<void(TextAttributes&)>& change)
{
    m_text.modifyAttributes(range, change);
    edited();
}

void TextStorage::endEditing()
{
    // With two pairs open, the first call only lowers the depth from 2 to 1; a call at depth 0
    // does nothing.
    if (m_editing > 0 && --m_editing == 0 && m_pending) {
        m_pending = false;
        edited();
    }
}

void TextStorage::edited()
{
    if (m_editing > 0) {
        m_pending = true;
        return;
    }
    // Loops over a copy, so a manager added or removed during a notification cannot invalidate the
    // iteration.
    for (const Ref<LayoutManager>& manager : std::vector<Ref<LayoutManager>>(m_layoutManagers))
        manager->textStorageEdited({});
}

void TextStorage::addLayoutManager(const Ref<LayoutManager>& manager)
{
    if (!manager || std::find(m_layoutManagers.begin(), m_layoutManagers.end(), manager) != m_layoutManagers.end())
        return;
    // Leaves the old storage first, so that two storages do not both list the manager.
    if (Ref<TextStorage> previous = manager->textStorage())
        previous->removeLayoutManager(manager);
    m_layoutManagers.push_back(manager);
    manager->setTextStorage({}, selfAs<TextStorage>());
}

void TextStorage::removeLayoutManager(const Ref<LayoutManager>& manager)
{
    auto it = std::find(m_layoutManagers.begin(), m_layoutManagers.end(), manager);
    if (it == m_layoutManagers.end())
        return;
    Ref<LayoutManager> keep = manager;
    m_layoutManagers.erase(it);
    manager->setTextStorage({}, nullptr);
}

} // namespace plat
