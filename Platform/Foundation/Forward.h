/*
 * Lets headers name these classes without their definitions, and gives the standard shared and
 * weak pointers the short names Ref and Weak.
 */
#pragma once

#include <memory>

namespace plat {

template <class T> using Ref = std::shared_ptr<T>;
template <class T> using Weak = std::weak_ptr<T>;

class Object;
class Class;
class Selector;
class Value;
class Exception;
class Error;
class Bundle;
class UserDefaults;
class NotificationCenter;
class Notification;
class FileManager;
class Task;
class Workspace;

} // namespace plat
