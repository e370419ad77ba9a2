/*
 * Stores a new size or padding and then tells the layout manager, if there is one; an equal value
 * returns early, so it causes no new layout.
 */
#include "Platform/Graphics/TextContainer.h"

#include "Platform/Graphics/LayoutManager.h"

namespace plat {

PLAT_DEFINE_CLASS(TextContainer)

void TextContainer::setSize(Size size)
{
    if (size == m_size)
        return;
    m_size = size;
    if (Ref<LayoutManager> manager = layoutManager())
        manager->textContainerChanged({});
}

void TextContainer::setLineFragmentPadding(double padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    if (Ref<LayoutManager> manager = layoutManager())
        manager->textContainerChanged({});
}

} // namespace plat
