// The text system: a wrapped multi-line text view with a selection, and a row of fields with the
// window's field editor editing one of them, its caret at the end of the typed text.
#include "DemoSections.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

namespace demo {

namespace {

    // A plain framed box standing in for a text field until the text controls exist.
    class FieldBox : public plat::View {
        PLAT_OBJECT(FieldBox, plat::View)
    public:
        static plat::Ref<FieldBox> create(const plat::Rect& frame) { return plat::makeObject<FieldBox>(frame); }
        void drawRect(const plat::Rect&) override
        {
            auto context = plat::GraphicsContext::current();
            context->setFillColor(*plat::Color::sRGB(1, 1, 1));
            context->fillRect(bounds());
            context->setFillColor(*plat::Color::sRGB(0.6, 0.6, 0.6));
            context->frameRect(bounds());
        }

    protected:
        using View::View;
    };

    PLAT_DEFINE_CLASS(FieldBox)

    void write(plat::Window& window, const std::string& path)
    {
        plat::Error error;
        if (window.snapshot(path, &error))
            print("wrote " + path);
        else
            print("could not write " + path + ": " + error.localizedDescription());
    }

} // namespace

void textSection(const std::string& folder)
{
    print("\n== Text system (pango layout, text views, the field editor)");
    auto window = plat::Window::create(plat::makeRect(200, 200, 360, 170), plat::WindowStyleMask::Titled);
    window->setTitle("Notes");
    auto notes = plat::TextView::create(plat::makeRect(10, 10, 340, 150));
    notes->setTextContainerInset({ 4, 4 });
    notes->setString("Scrub the timeline to the marker, then trim the clip so that it ends on the downbeat. "
                     "Long paragraphs wrap at the view's width, word by word.\n"
                     "A second paragraph follows the line break.");
    window->contentView()->addSubview(notes);
    window->makeKeyAndOrderFront(nullptr);
    window->makeFirstResponder(notes);
    notes->setSelectedRange({ 33, 21 });
    print("  " + std::to_string(notes->layoutManager()->lineFragmentCount()) + " line fragments; selected \""
        + plat::substring(notes->string(), notes->selectedRange()) + "\"");
    write(*window, folder + "/text-view.png");

    auto form = plat::Window::create(plat::makeRect(200, 420, 490, 44), plat::WindowStyleMask::Titled);
    form->setTitle("Clip");
    std::vector<plat::Ref<FieldBox>> fields;
    for (int i = 0; i < 3; ++i) {
        fields.push_back(FieldBox::create(plat::makeRect(10 + i * 160, 10, 150, 24)));
        form->contentView()->addSubview(fields.back());
    }
    form->makeKeyAndOrderFront(nullptr);
    // A cell's set-up of the field editor, in the calls a text field will make.
    auto editor = form->fieldEditor(true, fields[1]);
    editor->setString("Interview take 3");
    editor->setFrame(plat::insetRect(fields[1]->bounds(), 3, 4));
    fields[1]->addSubview(editor);
    form->makeFirstResponder(editor);
    editor->setSelectedRange({ editor->length(), 0 });
    write(*form, folder + "/field-editor.png");

    window->orderOut(nullptr);
    form->orderOut(nullptr);
}

} // namespace demo
