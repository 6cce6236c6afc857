/*
 * Gives classes a run-time record with name, size, factory and base, and macros to declare and
 * define it. The DECLARE macros add the static record and its accessors; the IMPLEMENT macros
 * define them and a static registrar that enters the record in the list. IsKindOf and
 * DYNAMIC_DOWNCAST rely on these records, so a class without the macros passes for its nearest
 * base that has them.
 */
#pragma once
// CObject and run-time class information with dynamic creation by class.
#include "frame/FrameApi.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

class CObject;
class CArchive;
class CDumpContext;

// An aggregate: the field order must match the brace initialisers in the macro below and of
// classCObject.
struct FRAME_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    // Null for classes without dynamic creation; CreateObject then returns null.
    CObject* (*m_pfnCreateObject)();
    // A function, so the base record is fetched only when ancestry is walked. A null pointer or a
    // null result ends the walk.
    CRuntimeClass* (*m_pfnGetBaseClass)();
    CRuntimeClass* m_pNextClass;
    HMODULE m_hModule;

    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // Finds a registered class of any loaded module by name.
    static CRuntimeClass* FromName(LPCSTR name);
    static CRuntimeClass* FromName(LPCWSTR name);
    static CObject* CreateObject(LPCSTR name);
};

namespace frame {
// Adds a class to the process-wide list while its module is loaded.
struct FRAME_API ClassRegistrar {
    ClassRegistrar(CRuntimeClass* cls, HMODULE module);
    ~ClassRegistrar();
    CRuntimeClass* m_cls;
};
}

class FRAME_API CObject {
public:
    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    BOOL IsKindOf(const CRuntimeClass* cls) const;
    BOOL IsSerializable() const { return FALSE; }

protected:
    CObject() = default;

private:
    // Deleted here, copying is also unavailable by default in derived classes.
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// Leaves the access at public for the members that follow it.
#define DECLARE_DYNAMIC(class_name)                   \
public:                                               \
    static CRuntimeClass class##class_name;           \
    static CRuntimeClass* GetThisClass();             \
    virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// The record is defined ahead of the registrar because statics of one file are constructed in
// order and the registrar writes to the record. __ImageBase belongs to the module being compiled,
// which ties the class to the module that holds its code.
#define QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                                         \
    CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class class_name), 0xFFFF, pfnNew,      \
                                                   &base_class_name::GetThisClass, nullptr, nullptr};           \
    CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }                       \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }              \
    static frame::ClassRegistrar qv_registrar_##class_name(&class_name::class##class_name,                      \
                                                          reinterpret_cast<HMODULE>(&__ImageBase));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

// Needs a default constructor. The object comes from new, so the caller must delete it.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                \
    CObject* class_name::CreateObject() { return new class_name; }     \
    QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)

// Evaluates object up to three times, so it must have no side effects. Null or an object of
// another class gives null.
#define DYNAMIC_DOWNCAST(class_name, object) \
    ((object) != nullptr && (object)->IsKindOf(RUNTIME_CLASS(class_name)) ? static_cast<class_name*>(object) : nullptr)
// Makes no run-time check; the caller must already know the type.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
