/*
 * Loads a controller's view on demand and ties it to the controller. view() runs loadView(), the
 * nib connects the "view" property, and that goes through setView(), which makes the controller
 * the view's next responder. The title-bar accessory also asks its window for a new layout when
 * its placement or visibility changes.
 */
#include "Platform/UI/ViewController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Nib.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

namespace plat {

PLAT_DEFINE_CLASS(ViewController)
PLAT_DEFINE_CLASS(TitlebarAccessoryViewController)

Ref<ViewController> ViewController::create(std::string nibName, Ref<Bundle> bundle)
{
    return makeObject<ViewController>(std::move(nibName), std::move(bundle));
}

ViewController::ViewController(std::string nibName, Ref<Bundle> bundle)
    : m_nibName(std::move(nibName))
    , m_bundle(std::move(bundle))
{
    registerProperties();
}

void ViewController::registerProperties()
{
    // Runs for each controller constructed, but the property is registered once.
    staticClass().initializeOnce([] {
        staticClass().addProperty(
            "view",
            +[](const Object& object) -> Value { return Value(static_cast<const ViewController&>(object).m_view); },
            +[](Object& object, const Value& value) {
                static_cast<ViewController&>(object).setView(value.objectAs<View>());
            });
    });
}

Ref<Bundle> ViewController::nibBundle() const
{
    return m_bundle ? m_bundle : Bundle::bundleForClass(objectClass());
}

Ref<View> ViewController::view()
{
    // The flag stops recursion: a call to view() made during loadView() returns whatever is set so
    // far instead of loading the nib again.
    if (!m_view && !m_loading) {
        // Keeps the controller alive while the nib and viewDidLoad() run other code.
        Ref<ViewController> keep = selfAs<ViewController>();
        m_loading = true;
        loadView();
        m_loading = false;
        if (!m_view)
            m_view = View::create();
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(Ref<View> view)
{
    m_view = std::move(view);
    if (m_view)
        m_view->setNextResponder(selfAs<Responder>());
}

void ViewController::loadView()
{
    const std::string name = m_nibName.empty() ? className() : m_nibName;
    Error error;
    if (!Nib::loadNibNamed(name, nibBundle(), self(), nullptr, &error))
        log("-[" + className() + " loadView] could not load the nib \"" + name + "\": " + error.localizedDescription());
}

void ViewController::viewDidLoad()
{
}
void ViewController::viewWillAppear()
{
}
void ViewController::viewDidAppear()
{
}
void ViewController::viewWillDisappear()
{
}
void ViewController::viewDidDisappear()
{
}

// Title-bar accessory ------------------------------------------------------------------------------

void TitlebarAccessoryViewController::setLayoutAttribute(LayoutAttribute attribute)
{
    m_layoutAttribute = attribute == LayoutAttribute::Left || attribute == LayoutAttribute::Right
        ? attribute
        : LayoutAttribute::Bottom;
    relayoutWindow();
}

void TitlebarAccessoryViewController::setHidden(bool hidden)
{
    m_hidden = hidden;
    relayoutWindow();
}

void TitlebarAccessoryViewController::relayoutWindow()
{
    // Must come before view(), which would otherwise load the nib merely to find a window.
    if (!isViewLoaded())
        return;
    if (Ref<Window> window = view()->window())
        window->titlebarAccessoriesChanged();
}

} // namespace plat
