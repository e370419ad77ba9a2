#pragma once

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Object.h"

/// Defines the identity declared by `PLAT_OBJECT` for a class of the framework: like
/// `PLAT_DEFINE_CLASS`, and the class belongs to the framework bundle, so `bundleForClass` finds
/// the framework's resources for it (and for its subclasses only when they say so themselves).
#define HC_DEFINE_CLASS(Name)                                                                                          \
    const ::plat::Class& Name::staticClass()                                                                           \
    {                                                                                                                  \
        static ::plat::Class* s_class = [] {                                                                           \
            ::plat::Class* cls = ::plat::Class::make<Name>(#Name, &Name::Super::staticClass());                        \
            cls->setBundleIdentifier(std::string(::plat::Bundle::FrameworkIdentifier));                                \
            return cls;                                                                                                \
        }();                                                                                                           \
        return *s_class;                                                                                               \
    }
