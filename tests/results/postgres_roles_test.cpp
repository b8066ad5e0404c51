// Who may do what on the server: passwords kept out of the address, TLS, a role that may only
// read, a role that may not create the tables.

#include "results/listing_export.h"
#include "results/postgres_store.h"
#include "results/results_store.h"
#include "results/save_results.h"
#include "results/viewer_query.h"
#include "results_db.h"
#include "support/pg_cluster.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>

using namespace xkv;
using test::measured_row;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const ESQLiteException& e) {
        return e.what();
    }
    return "no error";
}

run_table two_rows() {
    run_table table{};
    table[0] = measured_row("A");
    table[1] = measured_row("B");
    return table;
}

TEST(PostgresRoles, APasswordInTheAddressIsRefusedAndThePasswordFileServesInstead) {
    test::pg_cluster server({.hba_lines = {"host all station 127.0.0.1/32 scram-sha-256"}, .tls = false});
    server.sql("CREATE DATABASE xkv");
    server.sql("CREATE ROLE station LOGIN PASSWORD 's3cret'; GRANT CREATE ON SCHEMA public TO station", "xkv");
    const std::string plain = server.uri("xkv", "station");
    const std::string with_password = "postgresql://station:s3cret@127.0.0.1:" + std::to_string(server.port()) + "/xkv";
    for (const std::string& uri :
         {with_password, plain + "?password=s3cret&sslmode=disable", plain + "?pass%77ord=s3cret"}) {
        const std::string message = error_of([&] { open_results_store(uri); });
        EXPECT_THAT(message, HasSubstr("~/.pgpass")) << uri;
        EXPECT_THAT(message, HasSubstr("PGPASSFILE"));
        EXPECT_THAT(message, HasSubstr("service=NAME"));
        EXPECT_THAT(message, Not(HasSubstr("s3cret")));
        EXPECT_THAT(without_password(uri), Not(HasSubstr("s3cret")));
    }
    EXPECT_THAT(error_of([&] { open_results_store(plain); }), HasSubstr("password"));

    const std::string pgpass = server.folder() + "/pgpass";
    test::write_file(pgpass, "127.0.0.1:" + std::to_string(server.port()) + ":xkv:station:s3cret\n");
    ::chmod(pgpass.c_str(), 0600);
    ::setenv("PGPASSFILE", pgpass.c_str(), 1);
    const auto store = open_results_store(plain);
    ::unsetenv("PGPASSFILE");
    EXPECT_EQ(store->name(), plain);
    EXPECT_EQ(save_results(two_rows(), *store, new_row_keys(two_rows())), save_outcome::saved);
}

TEST(PostgresRoles, TlsVerifiesTheServerAgainstTheLabsOwnCa) {
    test::pg_cluster server({.hba_lines = {}, .tls = true});
    server.sql("CREATE DATABASE xkv");
    const std::string verified =
        server.uri("xkv", test::pg_cluster::superuser, "?sslmode=verify-full&sslrootcert=" + server.ca_file());
    const auto store = open_results_store(verified);
    EXPECT_EQ(store->query("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").cell(0, 0), "1");
    // A certificate that the given CA did not sign is refused.
    const std::string wrong_ca = server.uri("xkv", test::pg_cluster::superuser,
                                            "?sslmode=verify-full&sslrootcert=" + server.folder() + "/server.crt");
    EXPECT_THAT(error_of([&] { open_results_store(wrong_ca); }), HasSubstr("certificate verify failed"));
}

struct PostgresReadOnly : ::testing::Test {
    test::pg_cluster server;
    std::string reviewer;

    // The lab's set-up as the README gives it: the stations' role owns the database and creates
    // the tables with its first SAVE; the reviewer may read what it creates.
    PostgresReadOnly() {
        server.sql("CREATE ROLE station LOGIN; CREATE ROLE reviewer LOGIN");
        server.sql(
            "CREATE DATABASE xkv OWNER station ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
        server.sql("ALTER DEFAULT PRIVILEGES FOR ROLE station IN SCHEMA public GRANT SELECT ON TABLES TO reviewer",
                   "xkv");
        save_results(two_rows(), server.uri("xkv", "station"));
        reviewer = server.uri("xkv", "reviewer");
    }
};

TEST_F(PostgresReadOnly, ListsAndExportsButItsSaveFailsWithTheServersMessage) {
    EXPECT_EQ(list_results(reviewer, base_select()).row_count(), 3u);
    test::temp_dir dir;
    const auto csv = csv_file_writer(dir.file("r.csv"));
    export_listing(*open_results_store(reviewer), base_select(), *csv, true, 1.645);
    const std::string exported = test::read_file(dir.file("r.csv"));
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 3);

    EXPECT_THAT(error_of([&] { save_results(two_rows(), reviewer); }),
                HasSubstr("permission denied for table results"));
    EXPECT_EQ(server.value("SELECT count(*) FROM results", "xkv"), "2");
    EXPECT_EQ(server.value("SELECT count(*) FROM result_keys", "xkv"), "2");
}

TEST(PostgresRoles, ARoleThatMayNotCreateTheTableIsToldWhatIsMissing) {
    test::pg_cluster server;
    server.sql("CREATE DATABASE xkv");
    server.sql("CREATE ROLE station LOGIN");
    const std::string message = error_of([&] { open_results_store(server.uri("xkv", "station")); });
    EXPECT_THAT(message, HasSubstr("the table results does not exist and this role may not create it"));
    EXPECT_THAT(message, HasSubstr("permission denied for schema public"));
}

} // namespace
