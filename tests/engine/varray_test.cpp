// The paged record array: block geometry, paging under a memory budget, the
// swap-file limit, a failing swap file and the wiping of the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/sim_host.h"
#include "engine/results/varray.h"
#include "gprim/files/filespec.h"
#include "tests/engine/temp_dir_fixture.h"

namespace {

// A private temporary directory for the swap files of one test.
class VarrayTest : public TempDirSimTest {
protected:
    VarrayTest() : TempDirSimTest("/tmp/varray-test-") {}
    std::string swap_path(const varray& a) const
    {
        char path[FS_PATH_SIZE];
        return fs_spec_path(&a.spec, path) ? std::string(path) : std::string();
    }
};

// A record of record_size bytes whose every 8-byte word tells its index.
void fill(void* rec, int record_size, int index)
{
    auto* d = static_cast<double*>(rec);
    for (int i = 0; i < record_size / 8; ++i) d[i] = index * 1000.0 + i;
}

bool holds(const void* rec, int record_size, int index)
{
    auto* d = static_cast<const double*>(rec);
    for (int i = 0; i < record_size / 8; ++i)
        if (d[i] != index * 1000.0 + i) return false;
    return true;
}

TEST_F(VarrayTest, BlockGeometry)
{
    struct Case {
        int record_size, block_bytes;
        int want_block, want_per_block;
    } cases[] = {
        {24, 8192, 8184, 341},  // the largest multiple of the record
        {16, 8192, 8192, 512},
        {9000, 8192, 9000, 1},  // a record larger than a block: one record each
        {3, 8, 18, 6},  // at least 16 bytes, whole records
    };
    for (const Case& c : cases) {
        varray a;
        varray_init(&a, c.record_size, c.block_bytes, 1 << 20, 0.4, 1 << 20);
        EXPECT_EQ(a.block_bytes, c.want_block) << c.record_size;
        EXPECT_EQ(a.records_per_block, c.want_per_block) << c.record_size;
        EXPECT_EQ(a.blocks_per_group, c.want_block / 16) << c.record_size;
        EXPECT_EQ(a.records_per_group, c.want_per_block * (c.want_block / 16));
        EXPECT_EQ(a.resident_limit, (1 << 20) / c.want_block);
        EXPECT_GT(a.group_capacity, 0);
        EXPECT_LE(a.group_capacity, 16000);
    }
}

TEST_F(VarrayTest, LimitsAndBudget)
{
    varray a;
    varray_init(&a, 64, 8192, 0, 0.4, -1);
    EXPECT_EQ(a.file_limit, 1LL << 30);
    EXPECT_GE(a.resident_limit, 1);  // a share of the available memory
    varray_init(&a, 64, 8192, 100, 0.4, 5000);
    EXPECT_EQ(a.file_limit, 5000);
    EXPECT_EQ(a.resident_limit, 1);  // never less than one block
    // 1 GB in groups of 512 blocks of 8192 bytes, plus one.
    EXPECT_EQ(a.group_capacity, (1 << 30) / (8192 * 512) + 1);
}

TEST_F(VarrayTest, IndexOutsideTheRecordsIsRangeError)
{
    varray a;
    varray_init(&a, 32, 8192, 1 << 16, 0.4, -1);
    void* rec = &a;
    EXPECT_EQ(varray_get(&a, 0, 0, &rec), VA_RANGE);
    EXPECT_EQ(rec, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(varray_append(&a, &rec), VA_OK);
        fill(rec, 32, i);
    }
    EXPECT_EQ(varray_get(&a, 3, 0, &rec), VA_RANGE);  // the index equal to the count
    EXPECT_EQ(rec, nullptr);
    EXPECT_EQ(varray_get(&a, -1, 0, &rec), VA_RANGE);
    ASSERT_EQ(varray_get(&a, 2, 0, &rec), VA_OK);
    EXPECT_TRUE(holds(rec, 32, 2));
}

TEST_F(VarrayTest, AppendedRecordsAreZeroed)
{
    varray a;
    varray_init(&a, 40, 8192, 8192, 0.4, -1);
    void* rec;
    ASSERT_EQ(varray_append(&a, &rec), VA_OK);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(static_cast<char*>(rec)[i], 0);
}

// With a budget of two blocks, thousands of records page through the swap
// file, and every one reads back as written, in any order and after changes.
TEST_F(VarrayTest, PagingKeepsEveryRecord)
{
    const int rs = 56, count = 20000;
    varray a;
    varray_init(&a, rs, 8192, 2 * 8184, 0.4, -1);
    ASSERT_EQ(a.resident_limit, 2);
    void* rec;
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(varray_append(&a, &rec), VA_OK) << i;
        fill(rec, rs, i);
    }
    EXPECT_EQ(a.record_count, count);
    EXPECT_LE(a.resident_blocks, 2);
    ASSERT_NE(a.file, nullptr);
    std::string path = swap_path(a);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // nobody else reads the results
    EXPECT_NE(path.find("/data"), std::string::npos);
    EXPECT_EQ(path.substr(path.size() - 4), ".$$$");
    EXPECT_EQ(path.size() - path.rfind('/') - 1, std::string("data0000.$$$").size());

    for (int i = count - 1; i >= 0; i -= 7) {
        ASSERT_EQ(varray_get(&a, i, 0, &rec), VA_OK);
        ASSERT_TRUE(holds(rec, rs, i)) << i;
    }
    // Change every 13th record, then read everything again from the front.
    for (int i = 0; i < count; i += 13) {
        ASSERT_EQ(varray_get(&a, i, 1, &rec), VA_OK);
        fill(rec, rs, -i);
    }
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(varray_get(&a, i, 0, &rec), VA_OK);
        ASSERT_TRUE(holds(rec, rs, i % 13 == 0 ? -i : i)) << i;
    }
}

// The file limit stops appends with code 3 and keeps what was stored; reads
// go on through the scratch block, and a larger limit lets appends continue.
TEST_F(VarrayTest, FileLimitIsStickyUntilRaised)
{
    const int rs = 64;
    varray a;
    varray_init(&a, rs, 8192, 8192, 0.4, 2 * 8192);  // one block in memory, two in the file
    void* rec;
    int stored = 0, code;
    while ((code = varray_append(&a, &rec)) == VA_OK) fill(rec, rs, stored++);
    EXPECT_EQ(code, VA_FILE_LIMIT);
    EXPECT_EQ(stored, 3 * 128);  // two blocks in the file, one in memory
    EXPECT_EQ(a.limit_reached, 1);
    EXPECT_EQ(varray_append(&a, &rec), VA_FILE_LIMIT);
    for (int i = 0; i < stored; ++i) {
        ASSERT_EQ(varray_get(&a, i, 0, &rec), VA_OK) << i;
        ASSERT_TRUE(holds(rec, rs, i)) << i;
    }
    // A change to a block in the file needs memory that cannot be freed.
    EXPECT_EQ(varray_get(&a, 0, 1, &rec), VA_FILE_LIMIT);
    varray_set_limit(&a, 1000);  // a smaller limit does not clear the flag
    EXPECT_EQ(a.limit_reached, 1);
    varray_set_limit(&a, -1);
    EXPECT_EQ(a.limit_reached, 0);
    EXPECT_EQ(a.file_limit, 1LL << 30);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(varray_append(&a, &rec), VA_OK);
        fill(rec, rs, stored++);
    }
    for (int i = 0; i < stored; ++i) {
        ASSERT_EQ(varray_get(&a, i, 0, &rec), VA_OK);
        ASSERT_TRUE(holds(rec, rs, i)) << i;
    }
}

// Freeing the array overwrites the swap file with zero bytes before it is
// deleted; the next append starts a new array.
TEST_F(VarrayTest, FreeWipesAndDeletesTheSwapFile)
{
    const int rs = 128;
    varray a;
    varray_init(&a, rs, 8192, 8192, 0.4, -1);
    void* rec;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(varray_append(&a, &rec), VA_OK);
        fill(rec, rs, i + 1);
    }
    std::string path = swap_path(a);
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    ASSERT_GT(st.st_size, 0);
    varray_free(&a);
    EXPECT_NE(access(path.c_str(), F_OK), 0);  // gone
    EXPECT_EQ(files_in_dir(), 0);
    std::vector<char> bytes(st.st_size);
    ASSERT_EQ(pread(fd, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size());
    close(fd);
    for (char c : bytes) ASSERT_EQ(c, 0);
    EXPECT_EQ(a.record_count, 0);
    EXPECT_EQ(a.file, nullptr);
    ASSERT_EQ(varray_append(&a, &rec), VA_OK);
    EXPECT_EQ(a.record_count, 1);
}

TEST_F(VarrayTest, DestroyingTheArrayDeletesTheSwapFile)
{
    std::string path;
    {
        varray a;
        varray_init(&a, 64, 8192, 8192, 0.4, -1);
        void* rec;
        for (int i = 0; i < 500; ++i) ASSERT_EQ(varray_append(&a, &rec), VA_OK);
        path = swap_path(a);
        ASSERT_EQ(access(path.c_str(), F_OK), 0);
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// A swap file that cannot be written (the file-size limit of a child
// process stands in for a full disk): appends fail with code 4 from then on,
// every record stored before still reads back, and nothing wrong is shown.
TEST_F(VarrayTest, FailedWriteIsStickyAndLosesNothing)
{
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        struct rlimit lim = {3 * 8192, 3 * 8192};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(10);
        const int rs = 64;
        varray a;
        varray_init(&a, rs, 8192, 2 * 8192, 0.4, -1);
        void* rec;
        int stored = 0, code;
        while ((code = varray_append(&a, &rec)) == VA_OK && stored < 100000)
            fill(rec, rs, stored++);
        if (code != VA_WRITE_FAILED) _exit(11);
        if (!a.write_failed) _exit(12);
        if (stored != 5 * 128) _exit(13);  // three blocks written, two in memory
        if (varray_append(&a, &rec) != VA_WRITE_FAILED) _exit(14);
        for (int i = 0; i < stored; ++i) {
            if (varray_get(&a, i, 0, &rec) != VA_OK) _exit(15);
            if (!holds(rec, rs, i)) _exit(16);
        }
        varray_free(&a);
        if (a.write_failed) _exit(17);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(files_in_dir(), 0);
}

TEST_F(VarrayTest, NoTemporaryDirectoryUsesDataInTheCurrentDirectory)
{
    // A temporary directory path too long to hold a name: no temporary name.
    DirSpec saved = fs_temp_dir;
    std::string deep = dir;
    while (deep.size() < FS_PATH_SIZE - 8) deep += "/x";
    deep.resize(FS_PATH_SIZE - 8);
    ASSERT_TRUE(ds_make(&fs_temp_dir, deep.c_str()));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    {
        varray a;
        varray_init(&a, 64, 8192, 8192, 0.4, -1);
        void* rec;
        for (int i = 0; i < 300; ++i) ASSERT_EQ(varray_append(&a, &rec), VA_OK);
        EXPECT_STREQ(a.spec.name, "data.$$$");
        EXPECT_EQ(access((dir + "/data.$$$").c_str(), F_OK), 0);
    }
    EXPECT_NE(access((dir + "/data.$$$").c_str(), F_OK), 0);
    ASSERT_EQ(chdir(cwd), 0);
    fs_temp_dir = saved;
}

TEST_F(VarrayTest, SwapFileThatCannotBeOpenedIsReported)
{
    ASSERT_TRUE(ds_make(&fs_temp_dir, (dir + "/missing").c_str()));
    varray a;
    varray_init(&a, 64, 8192, 8192, 0.4, -1);
    void* rec;
    int code = VA_OK;
    for (int i = 0; i < 300 && code == VA_OK; ++i) code = varray_append(&a, &rec);
    EXPECT_EQ(code, VA_OPEN_FAILED);
    ASSERT_FALSE(host.info_texts.empty());
    EXPECT_EQ(host.info_texts.back(), "ARRAY: could not open file");
}

}  // namespace
