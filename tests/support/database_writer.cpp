/*
 * Builds the database files that test games load. DbFieldCodes gives each field a code by its
 * kind. MakeDatabaseDatBody uses those codes both to write the code list and to count how many
 * number and text cells each entry gets. MakeDatabaseDat adds the data-file header to that body,
 * and MakeDatabaseProject writes the names, descriptions and per-field settings. MakeDbType and
 * MakeSmallGameDatabases assemble specs with predictable cell values, and WriteSmallGameDatabases
 * writes the small game's three databases into a folder.
 */
#include "support/database_writer.h"

#include "support/temp_folder.h"

namespace {

ByteWriter writerFor(const DbFileContents& contents) {
    // An empty locale keeps texts in UTF-8; otherwise the writer converts them to the contents'
    // code page.
    return contents.utf8 ? ByteWriter() : ByteWriter(contents.codePageLocale);
}

}  // namespace

std::vector<int32_t> DbFieldCodes(const DbTypeSpec& type) {
    if (!type.fieldCodes.empty()) return type.fieldCodes;
    std::vector<int32_t> codes;
    int32_t numbers = 0, texts = 0;
    for (const DbFieldSpec& f : type.fields)
        codes.push_back(f.kind == 2 ? 2000 + texts++ : 1000 + numbers++);
    return codes;
}

std::vector<uint8_t> MakeDatabaseDatBody(const DbFileContents& contents) {
    ByteWriter w = writerFor(contents);
    w.Byte(contents.versionByte).Int32(static_cast<int32_t>(contents.types.size()));
    for (const DbTypeSpec& type : contents.types) {
        const std::vector<int32_t> codes = DbFieldCodes(type);
        // A marker of -1 is written alone; below -1, as with the default -2, dataNameSource
        // follows it; 0 or more writes nothing here.
        if (type.formatMarker < 0) {
            w.Int32(type.formatMarker);
            if (type.formatMarker < -1) w.Int32(type.dataNameSource);
        }
        w.Int32(static_cast<int32_t>(codes.size()));
        size_t numbers = 0, texts = 0;
        for (int32_t code : codes) {
            w.Int32(code);
            // Only codes in 1000-1999 and 2000-2999 add cells; an explicit code outside both
            // ranges is written but gives entries no cell.
            if (code >= 1000 && code <= 1999) ++numbers;
            if (code >= 2000 && code <= 2999) ++texts;
        }
        w.Int32(static_cast<int32_t>(type.entries.size()));
        for (const DbEntrySpec& entry : type.entries) {
            // Each entry writes all of its number cells, then all of its text cells; missing cells
            // become 0 or the empty text, and values beyond the counts are dropped.
            for (size_t k = 0; k < numbers; ++k)
                w.Int32(k < entry.numbers.size() ? entry.numbers[k] : 0);
            for (size_t k = 0; k < texts; ++k)
                w.Text(k < entry.texts.size() ? entry.texts[k] : "");
        }
    }
    // A negative endByte repeats the version byte, so by default the body ends with the same byte
    // it starts with.
    w.Byte(contents.endByte < 0 ? contents.versionByte : contents.endByte);
    return w.Data();
}

std::vector<uint8_t> MakeDatabaseDat(const DbFileContents& contents, DataFileOptions options) {
    // The header's encoding follows the contents, whatever the caller's options say.
    options.utf8 = contents.utf8;
    return MakeDataFile(DataFileKind::Database, MakeDatabaseDatBody(contents), options);
}

std::vector<uint8_t> MakeDatabaseProject(const DbFileContents& contents) {
    ByteWriter w = writerFor(contents);
    w.Int32(static_cast<int32_t>(contents.types.size()));
    for (const DbTypeSpec& type : contents.types) {
        w.Text(type.name);
        w.Int32(static_cast<int32_t>(type.fields.size()));
        for (const DbFieldSpec& f : type.fields)
            w.Text(f.name);
        // The count matches the names that follow: the explicit names when there are any,
        // otherwise one generated name per entry, such as Hero0 and Hero1.
        w.Int32(static_cast<int32_t>(type.dataNames.empty() ? type.entries.size() : type.dataNames.size()));
        if (type.dataNames.empty()) {
            for (size_t d = 0; d < type.entries.size(); ++d)
                w.Text(type.name + std::to_string(d));
        } else {
            for (const std::string& n : type.dataNames)
                w.Text(n);
        }
        w.Text(type.description);
        // With version 0xC0, each type ends after its description, with no field settings.
        if (contents.versionByte == 0xC0) continue;
        w.Int32(static_cast<int32_t>(type.fieldFlags.size()));
        for (uint8_t b : type.fieldFlags)
            w.Byte(b);
        w.Int32(static_cast<int32_t>(type.fieldTexts.size()));
        for (const std::string& t : type.fieldTexts)
            w.Text(t);
        w.Int32(static_cast<int32_t>(type.fieldTextLists.size()));
        for (const auto& list : type.fieldTextLists) {
            w.Int32(static_cast<int32_t>(list.size()));
            for (const std::string& t : list)
                w.Text(t);
        }
        w.Int32(static_cast<int32_t>(type.fieldIntLists.size()));
        for (const auto& list : type.fieldIntLists) {
            w.Int32(static_cast<int32_t>(list.size()));
            for (int32_t v : list)
                w.Int32(v);
        }
        // Defaults are written one per field, so this count repeats the field count written above.
        w.Int32(static_cast<int32_t>(type.fields.size()));
        for (const DbFieldSpec& f : type.fields)
            w.Int32(f.defaultValue);
    }
    return w.Data();
}

void WriteDatabaseFiles(const TempFolder& folder, const std::string& stem, const DbFileContents& contents,
                        const DataFileOptions& options) {
    folder.Write(stem + ".dat", MakeDatabaseDat(contents, options));
    folder.Write(stem + ".project", MakeDatabaseProject(contents));
}

DbTypeSpec MakeDbType(const std::string& name, const std::vector<DbFieldSpec>& fields, int32_t entryCount) {
    DbTypeSpec type;
    type.name = name;
    type.fields = fields;
    // In entry 2, a number field with default 100 holds 102, and a text field named Name holds
    // Name2.
    for (int32_t d = 0; d < entryCount; ++d) {
        DbEntrySpec entry;
        for (const DbFieldSpec& f : fields) {
            if (f.kind == 2)
                entry.texts.push_back(f.name + std::to_string(d));
            else
                entry.numbers.push_back(f.defaultValue + d);
        }
        type.entries.push_back(entry);
    }
    return type;
}

DbTypeSpec MakeTextColourType(const std::vector<std::array<int32_t, 3>>& colours) {
    DbTypeSpec type;
    type.name = "Colors";
    type.fields = {{"R", 1, 0}, {"G", 1, 0}, {"B", 1, 0}};
    for (const std::array<int32_t, 3>& c : colours)
        type.entries.push_back({{c[0], c[1], c[2]}, {}});
    return type;
}

SmallGameDatabases MakeSmallGameDatabases() {
    SmallGameDatabases dbs;
    const DbFieldSpec file{"File", 2, 0};
    std::vector<DbTypeSpec>& sys = dbs.system.types;
    sys.push_back(MakeDbType("Maps", {file}, 2));
    for (const char* name : {"BGM", "BGS", "SE"})
        sys.push_back(MakeDbType(name, {file, {"Volume", 1, 100}, {"Tempo", 1, 100}, {"Loop", 1, 0}}, 3));
    for (const char* name : {"StringNames", "SystemStringNames", "SystemVariableNames"})
        sys.push_back(MakeDbType(name, {{"Unused", 1, 0}}, 4));
    sys.push_back(MakeDbType("Places", {{"Map", 1, 0}, {"X", 1, 0}, {"Y", 1, 0}}, 2));
    for (const char* name : {"Characters", "Shadows", "Windows", "Transitions", "Colors", "Fogs"})
        sys.push_back(MakeDbType(name, {file, {"A", 1, 0}, {"B", 1, 0}, {"C", 1, 0}}, 2));
    const int32_t setSizes[10] = {20, 5, 3, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t k = 0; k < 10; ++k)
        sys.push_back(MakeDbType("VariableSet" + std::to_string(k), {{"Unused", 1, 0}}, setSizes[k]));

    std::vector<DbTypeSpec>& user = dbs.user.types;
    user.push_back(MakeDbType("Hero", {{"Name", 2, 0}, {"HP", 1, 100}, {"MP", 1, 0}}, 3));
    DbTypeSpec item = MakeDbType("Item", {{"Label", 2, 0}, {"Price", 1, 10}}, 2);
    // The Item type keeps the default -2 marker, so this source value is written into the .dat
    // after that marker.
    item.dataNameSource = 1;
    user.push_back(item);

    std::vector<DbTypeSpec>& var = dbs.variable.types;
    var.push_back(MakeDbType("Flags", {{"A", 1, 7}, {"B", 1, 0}, {"Note", 2, 0}}, 5));
    var.push_back(MakeDbType("Log", {{"Line", 2, 0}}, 2));
    return dbs;
}

void WriteSmallGameDatabases(const TempFolder& folder, const SmallGameDatabases& databases,
                             const std::string& dataFolder, const std::string& basicFolder) {
    // The two folder parts are joined exactly as given, so each one needs its trailing slash.
    const std::string base = dataFolder + basicFolder;
    WriteDatabaseFiles(folder, base + "SysDataBase", databases.system);
    WriteDatabaseFiles(folder, base + "DataBase", databases.user);
    WriteDatabaseFiles(folder, base + "CDataBase", databases.variable);
}
