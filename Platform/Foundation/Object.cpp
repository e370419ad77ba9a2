/*
 * Gives every object its identity, class queries and message dispatch, with base versions of
 * copying and archiving that raise until a subclass overrides them. Queries go through the virtual
 * `objectClass`, so they see the receiver's own class. `perform` tries the class's action, then a
 * forwarding target, then `forward`.
 */
#include "Platform/Foundation/Object.h"

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Internal/ObservationInfo.h"

#include <atomic>
#include <cstdio>

namespace plat {

namespace {

    std::atomic<std::uint64_t> s_nextObjectIDBlock { 1 };

    // Identifiers are handed to each thread in blocks: making an object then touches no shared
    // counter (a locked instruction on every creation stalls the pipeline). Unique in the process,
    // increasing in the order a thread makes its objects.
    std::uint64_t nextObjectID()
    {
        constexpr std::uint64_t BlockSize = 1024;
        struct Block {
            std::uint64_t next = 0, end = 0;
        };
        thread_local Block block;
        // Both fields start at 0, so a thread's first call fetches a block. Identifiers left over
        // when a thread ends are never handed out, which leaves gaps.
        if (block.next == block.end) {
            // Relaxed order is enough, since the atomic addition alone keeps the ranges apart: the
            // first block is 1 to 1024, the second starts at 1025.
            block.next = s_nextObjectIDBlock.fetch_add(BlockSize, std::memory_order_relaxed);
            block.end = block.next + BlockSize;
        }
        return block.next++;
    }

} // namespace

const Class& Object::staticClass()
{
    // Made once, on first use; the null superclass marks the root of the class chain.
    static Class* s_class = Class::make<Object>("Object", nullptr);
    return *s_class;
}

Object::Object()
    : m_objectID(nextObjectID())
{
}

Object::~Object() = default;

const std::string& Object::className() const
{
    return objectClass().name();
}

bool Object::isKindOf(const Class& cls) const
{
    return objectClass().isSubclassOf(cls);
}

bool Object::isMemberOf(const Class& cls) const
{
    // Comparing addresses works because `staticClass` returns the same `Class` object at every
    // call.
    return &objectClass() == &cls;
}

std::string Object::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">";
}

Ref<Object> Object::clone() const
{
    Exception::raise(std::string(ExceptionName::InternalInconsistency),
        "-[" + className() + " copy]: objects of this class cannot be copied");
}

void Object::encodeWithCoder(Coder&) const
{
    Exception::raise(std::string(ExceptionName::InvalidArchive),
        "-[" + className() + " encodeWithCoder:]: objects of this class cannot be archived");
}

bool Object::respondsToSelector(Selector selector) const
{
    return objectClass().instancesRespondToSelector(selector);
}

Ref<Object> Object::perform(Selector selector, const Ref<Object>& argument)
{
    if (const Class::Action* action = objectClass().findAction(selector))
        return (*action)(*this, argument);
    // A target equal to this object is passed over, as performing on it again would recurse
    // without end. The target runs its own full lookup, so forwarding can chain.
    if (Ref<Object> target = forwardingTarget(selector); target && target.get() != this)
        return target->perform(selector, argument);
    return forward(selector, argument);
}

Ref<Object> Object::forwardingTarget(Selector) const
{
    return nullptr;
}

Ref<Object> Object::forward(Selector selector, const Ref<Object>&)
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    Exception::raise(std::string(ExceptionName::UnrecognizedSelector),
        "-[" + className() + " " + selector.name() + "]: unrecognized selector sent to instance " + address);
}

} // namespace plat
