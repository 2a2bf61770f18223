/*
 * Turns a dispatch function and its owner into executable code a C driver can call: the
 * constructor describes the arguments to libffi and allocates a closure whose trampoline hands the
 * raw argument pointers to dispatch, and the destructor frees it all. A process-wide counter
 * tracks live closures.
 */
#include "base/CallbackThunk.h"

#include <atomic>
#include <ffi.h>
#include <new>

namespace corvix::thunk_detail {

namespace {

std::atomic<long> liveClosures{0};

// Kinds outside the switch fall back to a pointer-sized slot.
ffi_type* ffiTypeOf(ClosureBase::ArgKind kind)
{
    switch (kind) {
        case ClosureBase::ArgKind::U8:
            return &ffi_type_uint8;
        case ClosureBase::ArgKind::U16:
            return &ffi_type_uint16;
        case ClosureBase::ArgKind::U32:
            return &ffi_type_uint32;
        case ClosureBase::ArgKind::I32:
            return &ffi_type_sint32;
        case ClosureBase::ArgKind::Pointer:
            return &ffi_type_pointer;
    }
    return &ffi_type_pointer;
}

#if defined(_WIN32) && !defined(_WIN64)
constexpr ffi_abi callbackAbi = FFI_STDCALL;  // the contract's convention on 32-bit Windows
#else
constexpr ffi_abi callbackAbi = FFI_DEFAULT_ABI;
#endif

void ffiTrampoline(ffi_cif*, void*, void** args, void* self)
{
    static_cast<ClosureBase*>(self)->fire(args);
}

}  // namespace

ClosureBase::ClosureBase(const ArgKind* kinds, int count, Dispatch dispatch, void* owner)
    : dispatch_(dispatch), owner_(owner)
{
    auto* cif = new ffi_cif;
    // At least one slot, so a callback without arguments still has an array to hand libffi.
    auto** types = new void*[count > 0 ? count : 1];
    for (int i = 0; i < count; ++i) {
        types[i] = ffiTypeOf(kinds[i]);
    }
    // The cif and type array live as long as the closure, since libffi keeps pointers to both.
    cif_ = cif;
    argTypes_ = types;
    if (ffi_prep_cif(cif, callbackAbi, unsigned(count), &ffi_type_void,
                     reinterpret_cast<ffi_type**>(types)) != FFI_OK) {
        // A constructor that throws runs no destructor, so each failure path frees what was
        // already made.
        delete cif;
        delete[] types;
        throw std::bad_alloc();
    }
    closure_ = ffi_closure_alloc(sizeof(ffi_closure), &code_);
    // this is the closure's user data, so the object must stay at one address; its copy operations
    // are deleted.
    if (closure_ == nullptr || ffi_prep_closure_loc(static_cast<ffi_closure*>(closure_), cif,
                                                    &ffiTrampoline, this, code_) != FFI_OK) {
        if (closure_ != nullptr) {
            ffi_closure_free(closure_);
        }
        delete cif;
        delete[] types;
        throw std::bad_alloc();
    }
    ++liveClosures;
}

ClosureBase::~ClosureBase()
{
    ffi_closure_free(closure_);
    delete static_cast<ffi_cif*>(cif_);
    delete[] argTypes_;
    --liveClosures;
}

long ClosureBase::liveCount()
{
    return liveClosures.load();
}

}  // namespace corvix::thunk_detail
