// Placeholder until the byte-file layer lands.
#include "files.h"
namespace vantm {
DosNames::DosNames() = default;
void DosNames::mapDrive(char letter, std::string hostDir) { drives_[letter] = std::move(hostDir); }
std::string DosNames::resolve(std::string_view n) const { return std::string(n.substr(0, n.find(' '))); }
char DosNames::currentDrive() const { return 'C'; }
std::string DosNames::currentDirectory() const { return {}; }
ByteFiles::~ByteFiles() = default;
int ByteFiles::openFile(std::string_view, std::uint8_t, std::uint8_t, std::uint8_t, FileHandle&) { return 1; }
int ByteFiles::createFile(std::string_view, std::uint8_t, std::uint8_t, std::uint8_t, FileHandle&) { return 1; }
int ByteFiles::readFile(const FileHandle&, std::uint64_t, std::uint32_t, std::uint8_t, char*) { return 1; }
int ByteFiles::writeFile(const FileHandle&, std::uint64_t, std::uint32_t, std::uint8_t, const char*) { return 1; }
int ByteFiles::closeFile(const FileHandle&) { return 1; }
int ByteFiles::checkFileExist(std::string_view, char*) { return 1; }
int ByteFiles::copyFile(std::string_view, std::string_view) { return 1; }
int ByteFiles::readDrive(char& l) { l = 'C'; return 0; }
int ByteFiles::readDir(char*, int) { return 1; }
int ByteFiles::changeDir(std::string_view) { return 1; }
int ByteFiles::createDir(std::string_view) { return 1; }
int ByteFiles::deleteDir(std::string_view) { return 1; }
}  // namespace vantm
