// What the game uses of COM, on Linux: the apartment calls, object creation by
// class id and the base interface with QueryInterface. Result codes and class
// context numbers are the platform's.
//
// There is no registry: a stand-in library that serves a class registers it
// here (ComRegisterClass), from the source file that defines the class id, so
// any program that names the id also links the class. CoCreateInstance needs
// CoInitialize on the calling thread first, as on Windows.
#pragma once

#include "win32.h"

typedef GUID IID;
typedef GUID CLSID;

#define CLSCTX_INPROC_SERVER 0x1
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define E_POINTER ((HRESULT)0x80004003)

extern const IID IID_IUnknown;

// True when two identifiers are the same.
bool ComSameGuid(const GUID &a, const GUID &b);

// The base of every COM interface: QueryInterface adds a reference to what it
// gives (E_NOINTERFACE and null for an interface the object lacks); Release
// frees the object with the last reference and returns the count left.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID &iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Starts COM on the calling thread: S_OK the first time, S_FALSE when it was
// already started there (each success is paired with one CoUninitialize).
HRESULT CoInitialize(void *reserved);
// Undoes one CoInitialize of the calling thread; without one it does nothing.
void CoUninitialize(void);
// Makes an object of a class and asks it for an interface. CO_E_NOTINITIALIZED
// before CoInitialize on this thread, REGDB_E_CLASSNOTREG for an unknown class
// or a context without CLSCTX_INPROC_SERVER, CLASS_E_NOAGGREGATION with an
// outer object, E_POINTER for a null result; otherwise the class's own answer.
HRESULT CoCreateInstance(const CLSID &clsid, IUnknown *outer, DWORD context, const IID &iid, void **object);

// Makes one object of a class and gives the interface asked for (with a reference).
typedef HRESULT (*ComClassMaker)(const IID &iid, void **object);
// Registers a class (a second registration of the same id replaces the first); FALSE for null.
BOOL ComRegisterClass(const CLSID &clsid, ComClassMaker maker);
