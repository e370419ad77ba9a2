// The text system: a wrapped multi-line text view with a selection, and a row of text fields with
// the window's field editor editing one of them, its caret at the end of its text.
#include "DemoSections.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

namespace demo {

namespace {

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
    const char* values[] = { "A001_C003", "Interview take 3", "Reel 2" };
    std::vector<plat::Ref<plat::TextField>> fields;
    for (int i = 0; i < 3; ++i) {
        fields.push_back(plat::TextField::create(plat::makeRect(10 + i * 160, 11, 150, 22)));
        fields.back()->setStringValue(values[i]);
        form->contentView()->addSubview(fields.back());
    }
    form->makeKeyAndOrderFront(nullptr);
    // The middle field edits in the window's field editor, its caret at the end.
    fields[1]->selectText(nullptr);
    auto editor = fields[1]->currentEditor();
    editor->setSelectedRange({ editor->length(), 0 });
    write(*form, folder + "/field-editor.png");

    window->orderOut(nullptr);
    form->orderOut(nullptr);
}

} // namespace demo
