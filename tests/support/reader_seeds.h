// Valid inputs for every reader of game data, made by the project's own writers and
// compilers: the seeds of the mutation tests and of the coverage-guided fuzz targets (fuzz/),
// so both start from the same files and neither needs a checked-in sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/project_setting.h"
#include "support/archive_fixture.h"

namespace vorn::testing {

using SeedBytes = std::vector<uint8_t>;

// Entries of every kind an archive holds: compressed and stored, nested folders, a CP932
// name, both CRC coverage flags, and one entry large enough to deflate into several blocks.
std::vector<test::ArchiveFixtureEntry> SeedArchiveEntries();
// The entries above written at one archive version (0 = headerless, 99..102).
SeedBytes ArchiveSeed(int version);

// Page sources that between them hold every command kind with its fields set, blocks, loops,
// calls, waits and texts, at the newest and at older page versions.
const std::vector<std::string>& SeedPageSources();
// Each of them compiled (as "main.vsb": its jumps name itself).
std::vector<SeedBytes> PageSeeds();

// A project setting with every field away from its default and one folder ("data\" on
// disk 2); start page "start.vsb", end page "end.vsb".
TProjectSetting SampleProject(int version);
// Project files at old and new versions with typed variables and a folder list; their start
// page is "start.vsb" and their end page "end.vsb" (not before version 110).
std::vector<SeedBytes> ProjectSeeds();

// Expression texts using every operator, arrays, functions and constants of each type, and
// their stored (compiled) form.
const std::vector<std::string>& SeedExpressionTexts();
std::vector<SeedBytes> ExpressionSeeds();
// The stored form of one expression text.
SeedBytes StoredExpression(const std::string& text);

// Picture files of one format: "bmp", "tga", "ico", "cur", "png", "jpeg" or "gif"; every
// variant the writers make (depths, headers, run-length coding, palettes, alpha).
std::vector<SeedBytes> PictureSeeds(const std::string& format);

// Message markup (UTF-8) that between them use every tag, decorations, ruby, NOBR, variables,
// events, links, pictures, PRE, comments, quotes and escapes.
const std::vector<std::string>& SeedMarkupTexts();
// The markup texts in CP932, as vornc and the player read them.
std::vector<SeedBytes> MarkupSeeds();
// Each markup text compiled into a message text at every stream version (0, 99..102).
std::vector<SeedBytes> MessageTextSeeds();
// Saved read-mark lists: empty, with marks in several page files, with a pending candidate.
std::vector<SeedBytes> ReadListSeeds();
// Saved component lists holding message windows: markup on several pages, part revealed, in
// read mode, at the current and older save versions.
std::vector<SeedBytes> MessageWindowSeeds();

}  // namespace vorn::testing
