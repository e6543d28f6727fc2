// One table for every kind of platform object. A handle is a positive 32-bit
// number: the slot index in the low 20 bits and a reuse counter above it, so a
// handle that was deleted never reaches the object that later takes its slot.
#pragma once

#include <cstdint>
#include <memory>

using KitHandle = int32_t;

enum class HandleKind : uint8_t {
    None = 0,
    Image,
    SoftImage,
    Sound,
    Font,
    Mask,
    Movie,
    File,
    TextInput,
    Count
};

namespace platform {

// Adds an object; the shared_ptr's deleter frees it when the handle is deleted.
// Returns -1 when the platform is not running or the table is full.
KitHandle Handles_Add(HandleKind kind, std::shared_ptr<void> object);

// The object behind a live handle of the given kind, or null.
void* Handles_GetRaw(KitHandle handle, HandleKind kind);

template <class T>
T* Handles_Get(KitHandle handle, HandleKind kind) {
    return static_cast<T*>(Handles_GetRaw(handle, kind));
}

HandleKind Handles_KindOf(KitHandle handle);

// Frees the object; false when the handle is not live.
bool Handles_Delete(KitHandle handle);

int Handles_Count(HandleKind kind);
void Handles_DeleteAll(HandleKind kind);

// Frees every object; called when the platform ends.
void Handles_Clear();

// Called when image handles have let go of their objects and before the
// objects are freed, so that draws recorded with their pixels are drawn first.
// The drawing sets it as it starts.
void Handles_SetImageRelease(void (*beforeFree)());

// Gates that make calls before the start and after the end do nothing (files
// excepted: settings and game data are read before the platform starts).
void Handles_SetRunning(bool running);
bool Handles_IsRunning();

}  // namespace platform
