// Placeholder until the indexed-file layer lands.
#include "indexed.h"
namespace vantm {
struct IndexedFile::Impl {};
IndexedFile::IndexedFile(const DosNames&, std::size_t, std::size_t, std::size_t) {}
IndexedFile::~IndexedFile() = default;
FileStatus IndexedFile::open(std::string_view, OpenMode) { return FileStatus::of('3', '5'); }
FileStatus IndexedFile::close() { return FileStatus::of('4', '2'); }
FileStatus IndexedFile::read(char*) { return FileStatus::of('4', '7'); }
FileStatus IndexedFile::write(const char*) { return FileStatus::of('4', '8'); }
FileStatus IndexedFile::rewrite(const char*) { return FileStatus::of('4', '9'); }
bool IndexedFile::isOpen() const { return false; }
void IndexedFile::beginReadBatch() {}
void IndexedFile::endReadBatch() {}
}  // namespace vantm
