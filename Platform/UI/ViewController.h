#pragma once

#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Responder.h"

#include <string>

namespace plat {

/// Owns a view made by its nib: the nib (by name, in a bundle) is loaded with the controller as
/// owner the first time `view` is asked for, and connects the "view" outlet. The window holding
/// the view tells the controller when it appears and disappears (title-bar accessories).
class ViewController : public Responder {
    PLAT_OBJECT(ViewController, Responder)
public:
    /// An empty nib name stands for the class's own name; a null bundle for the class's bundle.
    static Ref<ViewController> create(std::string nibName = {}, Ref<Bundle> bundle = nullptr);

    const std::string& nibName() const { return m_nibName; }
    /// The bundle the nib is loaded from: the given one, else the controller's class's bundle.
    Ref<Bundle> nibBundle() const;
    /// Loads the view on first request.
    Ref<View> view();
    void setView(Ref<View> view);
    bool isViewLoaded() const { return static_cast<bool>(m_view); }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    Ref<Object> representedObject() const { return m_representedObject; }
    void setRepresentedObject(Ref<Object> object) { m_representedObject = std::move(object); }

    /// Loads the nib. A nib that cannot be loaded is logged and leaves an empty view, so `view`
    /// never answers null.
    virtual void loadView();
    /// Once the view is loaded; nothing by default.
    virtual void viewDidLoad();
    /// Around the view appearing in and disappearing from a window on screen; nothing by default.
    virtual void viewWillAppear();
    virtual void viewDidAppear();
    virtual void viewWillDisappear();
    virtual void viewDidDisappear();

    /// The properties nibs connect ("view").
    static void registerProperties();

protected:
    ViewController(std::string nibName, Ref<Bundle> bundle);

private:
    std::string m_nibName;
    Ref<Bundle> m_bundle;
    Ref<View> m_view;
    std::string m_title;
    Ref<Object> m_representedObject;
    bool m_loading {};
};

/// A view controller whose view sits in a window's title bar: at the right end, at the left after
/// the standard buttons, or in a strip below the title (the default).
class TitlebarAccessoryViewController : public ViewController {
    PLAT_OBJECT(TitlebarAccessoryViewController, ViewController)
public:
    static Ref<TitlebarAccessoryViewController> create(std::string nibName = {}, Ref<Bundle> bundle = nullptr)
    {
        return makeObject<TitlebarAccessoryViewController>(std::move(nibName), std::move(bundle));
    }

    /// Left, Right or Bottom; anything else counts as Bottom.
    LayoutAttribute layoutAttribute() const { return m_layoutAttribute; }
    void setLayoutAttribute(LayoutAttribute attribute);
    double fullScreenMinHeight() const { return m_fullScreenMinHeight; }
    void setFullScreenMinHeight(double height) { m_fullScreenMinHeight = height; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

protected:
    using ViewController::ViewController;

private:
    void relayoutWindow();
    LayoutAttribute m_layoutAttribute { LayoutAttribute::Bottom };
    double m_fullScreenMinHeight {};
    bool m_hidden {};
};

} // namespace plat
