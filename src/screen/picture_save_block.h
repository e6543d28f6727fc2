// The pictures' save block: the count, then each picture in list order.
#pragma once

struct PictureListRecord;

void WritePicturesSave(const PictureListRecord& list);
// apply: into the live list, whose pictures then load their sources.
bool ReadPicturesSave(PictureListRecord& list, bool apply);
