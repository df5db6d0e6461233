#pragma once

namespace mizro::db {
class Database;
}

namespace mizro::admin {

/// Two templates per body that use every placeholder, and for most
/// decisions a document merged from one of them, as a clerk would have made
/// it. Needs a GUI application (documents lay out text). Throws DbError.
struct DemoDocumentCounts {
    int templates = 0;
    int documents = 0;
};
DemoDocumentCounts fillDemoDocuments(db::Database &db);

} // namespace mizro::admin
