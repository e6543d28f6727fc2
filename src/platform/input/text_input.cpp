/*
 * Keeps text-input fields as handles and sends typing to the one that has the focus. Back ends and
 * headless scripts call TextInput_Type, TextInput_Compose and TextInput_Key, which act only while
 * the focused field is still typing; Enter or an allowed Escape ends that. After a change of focus
 * or state, updateSystemTextInput turns the system text input on only when a typing field has the
 * focus. Text is kept as one string per UTF-8 character, so the cursor, the length limit and
 * deletions all count characters.
 */
#include "platform/input/text_input.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"

namespace platform {
namespace {

// state leaves 0 only through TextInput_Key, and no code here sets it back; a finished or
// cancelled field takes no more keys.
struct TextField {
    int maxLength = 0;
    bool cancelAllowed = false;
    std::vector<std::string> characters;  // one UTF-8 character each
    // Stays within 0..characters.size(); every edit below moves it to match.
    size_t cursor = 0;                    // characters before the cursor
    std::string composing;
    int state = 0;  // 0 typing, 1 finished, 2 cancelled
};

// 0 means no focus; the handle may outlive its field, which focused() detects through fieldOf.
KitHandle g_focus = 0;
TextInputColors g_colors;

TextField* fieldOf(KitHandle handle) {
    return Handles_Get<TextField>(handle, HandleKind::TextInput);
}

// Null when the focus names no field or a field that is no longer typing, so every handler below
// ignores input then.
TextField* focused() {
    TextField* field = fieldOf(g_focus);
    return field && field->state == 0 ? field : nullptr;
}

// The characters of a UTF-8 text; a byte that starts no character is one.
std::vector<std::string> splitCharacters(const std::string& utf8) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        // Length from the lead byte, e.g. 0xC3 starts a 2-byte character and 0xE3 a 3-byte one; a
        // lone continuation byte (0x80 to 0xBF) or 0xF8 and above counts as one, and a character
        // cut short at the end keeps only the bytes present.
        size_t length = b < 0x80 ? 1 : b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 1;
        if (i + length > utf8.size()) length = utf8.size() - i;
        out.push_back(utf8.substr(i, length));
        i += length;
    }
    return out;
}

// Stops at the end, so a from past it gives the empty string.
std::string joined(const std::vector<std::string>& characters, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < characters.size(); ++i)
        out += characters[i];
    return out;
}

void updateSystemTextInput() {
    Backend_SetTextInput(focused() != nullptr);
}

}  // namespace

// Inserts at the cursor and stops at maxLength, dropping the rest: with maxLength 3 and text "ab",
// typing "cde" leaves "abc"; the conversion text is cleared because committed text replaces it.
void TextInput_Type(const std::string& utf8) {
    TextField* field = focused();
    if (!field) return;
    for (std::string& c : splitCharacters(utf8)) {
        // Control characters arrive as keys, not as text.
        if (c.size() == 1 && static_cast<unsigned char>(c[0]) < 0x20) continue;
        if (static_cast<int>(field->characters.size()) >= field->maxLength) break;
        field->characters.insert(field->characters.begin() + static_cast<std::ptrdiff_t>(field->cursor), c);
        ++field->cursor;
    }
    field->composing.clear();
}

void TextInput_Compose(const std::string& utf8) {
    if (TextField* field = focused()) field->composing = utf8;
}

// Enter always finishes; Escape cancels only when the field allows it and otherwise does nothing.
void TextInput_Key(TextInputKey key) {
    TextField* field = focused();
    if (!field) return;
    switch (key) {
        case TextInputKey::Backspace:
            if (field->cursor > 0) {
                field->characters.erase(field->characters.begin() +
                                        static_cast<std::ptrdiff_t>(field->cursor) - 1);
                --field->cursor;
            }
            break;
        case TextInputKey::Delete:
            if (field->cursor < field->characters.size())
                field->characters.erase(field->characters.begin() +
                                        static_cast<std::ptrdiff_t>(field->cursor));
            break;
        case TextInputKey::Left:
            if (field->cursor > 0) --field->cursor;
            break;
        case TextInputKey::Right:
            if (field->cursor < field->characters.size()) ++field->cursor;
            break;
        case TextInputKey::Home:
            field->cursor = 0;
            break;
        case TextInputKey::End:
            field->cursor = field->characters.size();
            break;
        case TextInputKey::Enter:
            field->state = 1;
            break;
        case TextInputKey::Escape:
            if (field->cancelAllowed) field->state = 2;
            break;
    }
    // After finishing or cancelling, focused() returns null, so the system text input is turned
    // off.
    if (field->state != 0) updateSystemTextInput();
}

bool TextInput_HasFocus() {
    return focused() != nullptr;
}

void Headless_TypeText(const std::string& utf8) {
    TextInput_Type(utf8);
}

void Headless_TextInputKey(TextInputKey key) {
    TextInput_Key(key);
}

}  // namespace platform

using namespace platform;

KitHandle Inp_MakeTextInput(int maxLength, bool cancelAllowed) {
    auto field = std::make_shared<TextField>();
    // A length below 1 becomes 1, so a field can always hold a character.
    field->maxLength = maxLength < 1 ? 1 : maxLength;
    field->cancelAllowed = cancelAllowed;
    return Handles_Add(HandleKind::TextInput, field);
}

// Any field may take the focus, even a finished one, but focused() then ignores it because its
// state is not 0.
int Inp_ActivateTextInput(KitHandle handle) {
    if (!fieldOf(handle)) return -1;
    g_focus = handle;
    updateSystemTextInput();
    return 0;
}

// Cuts to the field's length, e.g. maxLength 4 and "hello" keep "hell"; the conversion text and
// the state are left as they were.
int Inp_SetTextInputText(KitHandle handle, const char* utf8) {
    TextField* field = fieldOf(handle);
    if (!field) return -1;
    field->characters = splitCharacters(utf8 ? utf8 : "");
    if (static_cast<int>(field->characters.size()) > field->maxLength)
        field->characters.resize(static_cast<size_t>(field->maxLength));
    field->cursor = field->characters.size();
    return 0;
}

int Inp_CheckTextInput(KitHandle handle) {
    TextField* field = fieldOf(handle);
    return field ? field->state : -1;
}

std::string Inp_GetTextInputText(KitHandle handle) {
    TextField* field = fieldOf(handle);
    return field ? joined(field->characters, 0, field->characters.size()) : std::string();
}

// Checked before deleting so an unknown handle returns -1; the focus is dropped only when it named
// this field.
int Inp_DeleteTextInput(KitHandle handle) {
    if (!fieldOf(handle)) return -1;
    Handles_Delete(handle);
    if (g_focus == handle) g_focus = 0;
    updateSystemTextInput();
    return 0;
}

void Inp_EnableIme(bool) {}

// Applies to every field drawn after this call.
void Inp_SetTextInputColors(const TextInputColors& colors) {
    g_colors = colors;
}

// The pen advances by the measured width of each piece; the conversion text gets a box, an
// underline on the last row and a cursor after it, and otherwise a cursor is drawn only for the
// focused typing field.
int Inp_DrawTextInput(int x, int y, KitHandle handle) {
    TextField* field = fieldOf(handle);
    if (!field) return -1;
    const std::string before = joined(field->characters, 0, field->cursor);
    const std::string after = joined(field->characters, field->cursor, field->characters.size());
    int pen = x;
    Fnt_DrawString(pen, y, before, g_colors.text);
    pen += Fnt_GetStringWidth(before);
    // At least 1 pixel, so the box and cursor lines always have height.
    const int height = std::max(Fnt_GetDefaultSize(), 1);
    if (!field->composing.empty()) {
        const int width = Fnt_GetStringWidth(field->composing);
        Gfx_DrawBox(pen, y, pen + width, y + height, g_colors.composingBackground, 1);
        Fnt_DrawString(pen, y, field->composing, g_colors.text);
        Gfx_DrawLine(pen, y + height - 1, pen + width, y + height - 1, g_colors.composingUnderline);
        pen += width;
        Gfx_DrawLine(pen, y, pen, y + height, g_colors.composingCursor);
    } else if (field->state == 0 && handle == g_focus) {
        Gfx_DrawLine(pen, y, pen, y + height, g_colors.cursor);
    }
    // One pixel to the right of the cursor so the text does not cover the cursor line.
    Fnt_DrawString(pen + 1, y, after, g_colors.text);
    return 0;
}
