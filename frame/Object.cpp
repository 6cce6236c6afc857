/*
 * Implements run-time class identity and a process-wide registry of class records. ClassRegistrar
 * links a record into the list headed by g_classes and unlinks it on destruction; lookup by name
 * walks that list under GlobalLock. Ancestry tests leave the list alone and follow the base-class
 * functions instead.
 */
#include "frame/Object.h"
#include "frame/ModuleState.h"
#include <cstring>
#include <string>

namespace {
// Constant-initialised, so it is null before the first registrar runs.
CRuntimeClass* g_classes = nullptr;

CRuntimeClass* NoBase() { return nullptr; }
}

CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, &NoBase, nullptr, nullptr};
CRuntimeClass* CObject::GetThisClass() { return &CObject::classCObject; }
CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }
CObject::~CObject() = default;
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // Compares record addresses, not names. A class counts as derived from itself, and a null base
    // gives FALSE.
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == base) return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR name) {
    if (!name) return nullptr;
    // CObject's record has no registrar and so is not on the list.
    if (strcmp(name, "CObject") == 0) return &CObject::classCObject;
    frame::GlobalLock lock;
    for (CRuntimeClass* c = g_classes; c; c = c->m_pNextClass)
        if (strcmp(c->m_lpszClassName, name) == 0) return c;
    return nullptr;
}

CRuntimeClass* CRuntimeClass::FromName(LPCWSTR name) {
    if (!name) return nullptr;
    std::string narrow;
    for (const wchar_t* p = name; *p; ++p) {
        // Without this test the cast below could turn a foreign character into a valid one: 0x143
        // would narrow to 0x43, the letter C.
        if (*p > 0x7F) return nullptr;  // class names are plain ASCII
        narrow += static_cast<char>(*p);
    }
    return FromName(narrow.c_str());
}

CObject* CRuntimeClass::CreateObject(LPCSTR name) {
    CRuntimeClass* c = FromName(name);
    return c ? c->CreateObject() : nullptr;
}

namespace frame {

ClassRegistrar::ClassRegistrar(CRuntimeClass* cls, HMODULE module) : m_cls(cls) {
    GlobalLock lock;
    cls->m_hModule = module;
    // Records go in at the front, so of two classes with the same name the one registered last is
    // found.
    cls->m_pNextClass = g_classes;
    g_classes = cls;
}

ClassRegistrar::~ClassRegistrar() {
    GlobalLock lock;
    for (CRuntimeClass** p = &g_classes; *p; p = &(*p)->m_pNextClass) {
        if (*p == m_cls) {
            *p = m_cls->m_pNextClass;
            break;
        }
    }
}

}
