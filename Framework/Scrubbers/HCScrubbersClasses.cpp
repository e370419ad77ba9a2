/*
 * Puts the scrubber classes into the class registry and then gives the control and cell classes
 * what they need at run time: versions, archived names, action selectors, bindings and the link
 * from control to cell. Registration of all classes runs first, and the per-class setup follows in
 * blocks passed to `initializeOnce`.
 */
#include "Framework/Scrubbers/HCScrubbersClasses.h"

#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Scrubbers/HCDisplaySegmentedScrubberTextFieldCell.h"
#include "Framework/Scrubbers/HCScrubber.h"
#include "Framework/Scrubbers/HCScrubberCell.h"
#include "Framework/Scrubbers/HCScrubbingArrowsView.h"
#include "Framework/Scrubbers/HCSegmentedScrubber.h"
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"
#include "Framework/Scrubbers/HCSegmentedScrubberFontProxy.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCTimecodeClasses.h"
#include "Platform/Foundation/Class.h"
#include "Platform/UI/Control.h"

void registerScrubbersClasses()
{
    // The scrubber classes build on the controls, timecode and formatter classes, so those are
    // registered before them.
    registerControlsClasses();
    registerTimecodeClasses();
    registerTimecodeFormatterClasses();
    for (const plat::Class* cls : { &HCSegmentedScrubberCell::staticClass(), &HCScrubberCell::staticClass(),
             &HCScrubber::staticClass(), &HCScrubbingArrowsWindow::staticClass(), &HCScrubbingArrowsView::staticClass(),
             &HCSegmentedScrubber::staticClass(), &HCSegmentedScrubberFontProxy::staticClass(),
             &HCDisplaySegmentedScrubberTextFieldCell::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    // Only this setup is behind the once guard; the registration loop above runs on every call.
    HCSegmentedScrubberCell::staticClass().initializeOnce([] {
        const plat::Class& cls = HCSegmentedScrubberCell::staticClass();
        cls.setVersion(HCSegmentedScrubberCell::ClassVersion);
        cls.setArchivedName(std::string(HCSegmentedScrubberCell::ArchivedClassName));
        // The archived name is recorded both ways: the class knows the name it is archived under,
        // and the alias leads from that name back to the class. Changing one without the other
        // would split writing from reading.
        plat::ClassRegistry::registerAlias(HCSegmentedScrubberCell::ArchivedClassName, cls);
        cls.addAction(plat::Selector("incrementAction:"), &HCSegmentedScrubberCell::incrementAction);
        cls.addAction(plat::Selector("decrementAction:"), &HCSegmentedScrubberCell::decrementAction);
    });
    HCSegmentedScrubber::staticClass().initializeOnce([] {
        // Ties the control class to its cell class. `HCSegmentedScrubber::setUp` still checks the
        // cell it ends up with, because a decoded control may bring another kind.
        plat::Control::setCellClass(HCSegmentedScrubber::staticClass(), &HCSegmentedScrubberCell::staticClass());
        HCSegmentedScrubber::staticClass().addAction(plat::Selector("cancel:"), &HCSegmentedScrubber::cancel);
        HCSegmentedScrubber::staticClass().exposeBinding("initialValue");
        HCSegmentedScrubber::staticClass().exposeBinding("scrubberValue");
    });
    HCScrubberCell::staticClass().initializeOnce([] {
        const plat::Class& cls = HCScrubberCell::staticClass();
        cls.setVersion(HCScrubberCell::ClassVersion);
        cls.setArchivedName(std::string(HCScrubberCell::ArchivedClassName));
        plat::ClassRegistry::registerAlias(HCScrubberCell::ArchivedClassName, cls);
        // The selector strings are the link between a sender and these member functions, so they
        // must match the senders' spelling exactly, underscore and colon included.
        cls.addAction(plat::Selector("_textScrubberDecrement:"), &HCScrubberCell::_textScrubberDecrement);
        cls.addAction(plat::Selector("_textScrubberIncrement:"), &HCScrubberCell::_textScrubberIncrement);
    });
    HCScrubber::staticClass().initializeOnce([] {
        plat::Control::setCellClass(HCScrubber::staticClass(), &HCScrubberCell::staticClass());
        HCScrubber::staticClass().addAction(plat::Selector("cancel:"), &HCScrubber::cancel);
    });
}
