// `db push` and `db copy` as separate processes on real files: a row reaches its target once,
// whatever cuts a push short and however often either runs; a copy keeps time stamps and values.

#include "measurement/r_results.h"
#include "results/results_db.h"
#include "results/save_results.h"
#include "results/spool.h"
#include "results/sqlite_store.h"
#include "results/viewer_query.h"
#include "support/cli_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

using namespace xkv;
using namespace xkv::test;

namespace {

// A program directory whose options name `database`.
class DbStores : public ::testing::Test {
protected:
    temp_dir dir;
    std::string database = dir.file("results.mdb");
    std::string spool = spool_path(dir.path());

    void SetUp() override {
        std::filesystem::create_directories(dir.file("ini"));
        write_file(dir.file("ini/program_opt.xkv"), "[DB]\r\ndatabase=" + database + "\r\nbusy_timeout=30000\r\n");
    }

    // A run of `count` rows kept in the spool, as measure --save leaves it.
    void spool_run_of(const std::string& sample, std::size_t count) {
        run_table table{};
        for (std::size_t i = 0; i < count; ++i) {
            table[i] = measured_row(sample);
            table[i].series_number = std::to_string(i + 1);
        }
        xkv::spool_run(table, new_row_keys(table), spool);
    }
};

// The listing of a store without its id column: what a copy must carry over unchanged.
std::vector<std::vector<std::string>> listed_without_ids(const std::string& path) {
    const viewer_grid grid = list_results(path, base_select());
    std::vector<std::vector<std::string>> rows;
    for (std::size_t r = 1; r < grid.row_count(); ++r) {
        std::vector<std::string> row = grid.row(r);
        row.erase(row.begin());
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST_F(DbStores, APushKilledHalfWayAndRunAgainStoresEachRowOnce) {
    spool_run_of("S1", 3);
    EXPECT_EQ(run_cli(dir.path(), {"db", "status"}).out,
              "store\tSQLite file " + database + "\nspool\t" + spool + "\nspooled rows\t3\n");
    const auto spooled = listed_without_ids(spool);
    { t_sqlite created(database); }

    {
        // Holding the spool lets the push read it and commit to the target, then stops it before
        // it takes the rows out: the moment a kill costs the most.
        sqlite_store held(spool, 0);
        results_store::transaction hold(held);
        cli_process push(dir.path(), {"db", "push"});
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (result_count(database) < 3 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        push.kill(SIGKILL);
        EXPECT_EQ(push.finish().signal, SIGKILL);
        ASSERT_EQ(result_count(database), 3);
    }
    EXPECT_EQ(result_count(spool), 3) << "rows leave the spool only after the target has them";

    const cli_exit again = run_cli(dir.path(), {"db", "push"});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(again.out, "0 rows stored in \"" + database + "\"; 3 rows were there already\n");
    EXPECT_EQ(run_cli(dir.path(), {"db", "push"}).out, "no rows wait in the spool\n");
    EXPECT_EQ(result_count(spool), 0);
    EXPECT_EQ(listed_without_ids(database), spooled) << "time stamps and values as the spool kept them";

    spool_run_of("S2", 1);
    EXPECT_EQ(run_cli(dir.path(), {"db", "push"}).out, "1 row stored in \"" + database + "\"\n");
    EXPECT_EQ(result_count(database), 4);
}

TEST_F(DbStores, ACopyRunTwiceCopiesEachRowOnceAndKeepsItsTimeStamp) {
    // An older file: rows without keys, stamped long ago; and one row saved with its key.
    const std::string source = dir.file("old.mdb");
    {
        t_sqlite old(source);
        const _r_results row = measured_row("S1");
        for (const char* ts : {"2021-03-04 05:06:07", "2022-08-09 10:11:12"}) {
            std::vector<std::string> values = insert_values(row);
            values.insert(values.begin(), ts);
            old.query(results_insert_with_ts, values);
        }
    }
    run_table table{};
    table[0] = measured_row("S2");
    save_results(table, source);
    const std::string target = dir.file("copy.mdb");

    const cli_exit some = run_cli(dir.path(), {"db", "copy", source, target, "--sample", "S2"});
    EXPECT_EQ(some.exit_code, 0) << some.err;
    EXPECT_EQ(some.out, "1 row copied from \"" + source + "\" to \"" + target + "\"\n");
    EXPECT_EQ(run_cli(dir.path(), {"db", "copy", source, target}).out,
              "2 rows copied from \"" + source + "\" to \"" + target + "\"; 1 row was there already\n");
    EXPECT_EQ(run_cli(dir.path(), {"db", "copy", source, target}).out,
              "0 rows copied from \"" + source + "\" to \"" + target + "\"; 3 rows were there already\n");
    EXPECT_EQ(first_column(target, "SELECT ts FROM results WHERE substr(ts, 1, 4) < '2023' ORDER BY ts"),
              (std::vector<std::string>{"2021-03-04 05:06:07", "2022-08-09 10:11:12"}));
    auto copied = listed_without_ids(target);
    std::rotate(copied.begin(), copied.begin() + 1, copied.end()); // S2 came over first
    EXPECT_EQ(copied, listed_without_ids(source));

    // The keys travel: a copy of the copy, then the original into it, stores nothing twice.
    const std::string third = dir.file("third.mdb");
    EXPECT_EQ(run_cli(dir.path(), {"db", "copy", target, third}).exit_code, 0);
    EXPECT_EQ(run_cli(dir.path(), {"db", "copy", source, third}).out,
              "0 rows copied from \"" + source + "\" to \"" + third + "\"; 3 rows were there already\n");

    const cli_exit missing = run_cli(dir.path(), {"db", "copy", dir.file("none.mdb"), target});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "no database file \"" + dir.file("none.mdb") + "\"\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.mdb")));
    EXPECT_EQ(run_cli(dir.path(), {"db", "copy", source, dir.path() + "/./old.mdb"}).exit_code, 2);
}

TEST_F(DbStores, StatusNamesAServerWithoutItsPasswordAndAsksItNothing) {
    write_file(dir.file("ini/program_opt.xkv"),
               "[DB]\r\ndatabase=postgresql://xkv:secret@db.lab.example/xkv_results\r\n");
    const cli_exit status = run_cli(dir.path(), {"db", "status"});
    EXPECT_EQ(status.exit_code, 0) << status.err;
    EXPECT_EQ(status.out, "store\tPostgreSQL server postgresql://xkv@db.lab.example/xkv_results\nspool\t" + spool +
                              "\nspooled rows\t0\n");
}
