/*
 * Declares two levels of path classes: framework versions of the platform's component cell, cell
 * and control, and a pane-cap subclass of each. Constructors are protected, so outside code gets
 * its objects from the static factories.
 */
#pragma once

#include "Platform/UI/PathControl.h"

// The framework's path classes have nothing of their own: they are named for interface files, the
// pane-cap ones for the path controls of pane caps. Each makes and decodes objects of its own class.

class HCPathComponentCell : public plat::PathComponentCell {
    PLAT_OBJECT(HCPathComponentCell, plat::PathComponentCell)
public:
    static plat::Ref<HCPathComponentCell> create();
    // Gives null when the archive cannot be decoded, so callers must check the result; the same
    // holds for every createWithCoder here.
    static plat::Ref<HCPathComponentCell> createWithCoder(plat::Coder& coder);

protected:
    // Protected so that outside code cannot construct a cell that has skipped its initialiser.
    HCPathComponentCell() = default;
};

class HCPathCell : public plat::PathCell {
    PLAT_OBJECT(HCPathCell, plat::PathCell)
public:
    static plat::Ref<HCPathCell> create();
    static plat::Ref<HCPathCell> createWithCoder(plat::Coder& coder);

protected:
    HCPathCell() = default;
};

class HCPathControl : public plat::PathControl {
    PLAT_OBJECT(HCPathControl, plat::PathControl)
public:
    static plat::Ref<HCPathControl> create(const plat::Rect& frame = {});
    static plat::Ref<HCPathControl> createWithCoder(plat::Coder& coder);

protected:
    explicit HCPathControl(const plat::Rect& frame)
        : PathControl(frame)
    {
    }
};

// Derives from the framework's cell, not directly from the platform's, so code that accepts an
// HCPathComponentCell accepts this too.
class HCPaneCapPathComponentCell : public HCPathComponentCell {
    PLAT_OBJECT(HCPaneCapPathComponentCell, HCPathComponentCell)
public:
    // Hides the base's function of the same name. Static functions are not virtual, so without
    // this one the call would make a plain HCPathComponentCell.
    static plat::Ref<HCPaneCapPathComponentCell> create();
    static plat::Ref<HCPaneCapPathComponentCell> createWithCoder(plat::Coder& coder);

protected:
    HCPaneCapPathComponentCell() = default;
};

class HCPaneCapPathCell : public HCPathCell {
    PLAT_OBJECT(HCPaneCapPathCell, HCPathCell)
public:
    static plat::Ref<HCPaneCapPathCell> create();
    static plat::Ref<HCPaneCapPathCell> createWithCoder(plat::Coder& coder);

protected:
    HCPaneCapPathCell() = default;
};

class HCPaneCapPathControl : public HCPathControl {
    PLAT_OBJECT(HCPaneCapPathControl, HCPathControl)
public:
    static plat::Ref<HCPaneCapPathControl> create(const plat::Rect& frame = {});
    static plat::Ref<HCPaneCapPathControl> createWithCoder(plat::Coder& coder);

protected:
    explicit HCPaneCapPathControl(const plat::Rect& frame)
        : HCPathControl(frame)
    {
    }
};
