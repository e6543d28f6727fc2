/*
 * Saves and restores the pictures as a count followed by each picture's number and file name, all
 * through SaveBuffer.
 */
#include "screen/picture_save_block.h"

#include "base/save_buffer.h"
#include "screen/picture_list.h"

void WritePicturesSave(const PictureListRecord& list) {
    SaveBuffer.WriteU16(static_cast<uint16_t>(list.pictures.size()));
    for (const Game_Picture& p : list.pictures) {
        SaveBuffer.WriteI32(p.number);
        SaveBuffer.WriteShortString(p.fileName);
    }
}

bool ReadPicturesSave(PictureListRecord& list, bool) {
    uint16_t count;
    if (!SaveBuffer.ReadU16(&count)) return false;
    // Each picture takes at least six bytes.
    if (int64_t{count} * 6 > SaveBuffer.BytesLeft()) {
        SaveBuffer.OverRead = 1;
        return false;
    }
    // The list is replaced first, so a read that fails midway leaves the pictures read so far and
    // defaults after them.
    list.pictures.assign(count, Game_Picture());
    for (Game_Picture& p : list.pictures)
        if (!SaveBuffer.ReadI32(&p.number) || !SaveBuffer.ReadShortString(&p.fileName)) return false;
    return true;
}
