#pragma once

#include "Platform/Foundation/Forward.h"

#include <cstdint>
#include <string_view>

namespace plat {

class Responder;
class View;
class Layer;
class LayerAction;
class WindowFrameView;
class TrackingArea;
class LayoutConstraint;
class Window;
class Panel;
class ColorPanel;
class ColorWell;
class Screen;
class Application;
class ModalSession;
class Menu;
class MenuItem;
class Nib;
class NibLoading;
class WindowServer;
class TextView;
class Pasteboard;
class Animation;
class ViewAnimator;
class WindowAnimator;
class Toolbar;
class ToolbarItem;
class ToolbarView;
class ViewController;
class TitlebarAccessoryViewController;
class WindowController;
class ScrollView;
class ClipView;
class TouchBar;
class TouchBarItem;

/// The direction a user interface reads in, numbered as archives expect.
enum class LayoutDirection : int { LeftToRight = 0, RightToLeft = 1 };

/// Where a view or window goes relative to another one, numbered as archives expect.
enum class WindowOrderingMode : int { Below = -1, Out = 0, Above = 1 };

/// Makes the UI classes that are looked up by name findable in the class registry.
void registerUIClasses();

} // namespace plat
