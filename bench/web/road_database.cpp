// road_database.cpp - copies an installation's SQLite database into an empty PostgreSQL database
// (the schema made from its description, then every table's rows), so that bench/web/road.sh can
// serve the same demo pages from PostgreSQL. A benchmark helper, never part of the system.
//   road_database <sqlite file> <PostgreSQL connection text>
#include <cstdio>
#include <exception>

#include "cms/core/Schema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"

namespace ado = platform::ado;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: road_database <sqlite file> <PostgreSQL connection text>\n", stderr);
        return 2;
    }
    try {
        auto from = std::make_shared<ado::Connection>();
        from->Open(std::string("sqlite:") + argv[1]);
        auto to = std::make_shared<ado::Connection>();
        to->Open(argv[2]);
        vorpix::Schema::create(*to);
        long copied = 0;
        to->BeginTrans();
        for (const auto& table : vorpix::Schema::tables()) {
            const bool identity = table.identityColumn() != nullptr;
            if (identity) to->Execute("set identity_insert " + table.name + " on");
            ado::Recordset source;
            source.Open("select * from " + table.name, from);
            ado::Recordset target;
            target.Open(table.name, to, ado::CursorType::Dynamic, ado::LockType::Pessimistic, ado::CommandType::Table);
            for (; !source.Eof(); source.MoveNext(), ++copied) {
                target.AddNew();
                for (std::size_t i = 0; i < source.FieldCount(); ++i)
                    target.Fields(source.Fields(i).Name()).SetValue(source.Fields(i).Value());
                target.Update();
            }
            if (identity) to->Execute("set identity_insert " + table.name + " off");
        }
        to->CommitTrans();
        std::printf("road_database: %ld rows copied\n", copied);
        return 0;
    } catch (const platform::com::ComError& e) {
        std::fprintf(stderr, "road_database: %s\n", e.description().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "road_database: %s\n", e.what());
    }
    return 1;
}
