/*
 * Tests RefPtr, a counted holder. Adopt takes ownership of a raw object, MakeRef builds one,
 * Assign and copy share it, a move hands it on, and the last release deletes it through the
 * virtual destructor. Ownership holds even when allocating the holder throws, and when the source
 * of an assignment lives inside the object being dropped. The file also checks that ByteView
 * rejects an offset and length running past its string, including a sum that wraps in 32 bits.
 */
#include "kernel/core/ref_ptr.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "kernel/core/byte_view.h"
#include "tests/fakes/alloc/failing_new.h"

namespace {

// The destructor bumps the counter it is handed, so a test can see whether and how often an object
// died.
struct Counted {
  explicit Counted(int* d) : destroyed(d) {}
  virtual ~Counted() { ++*destroyed; }
  int* destroyed;
};
struct Derived : Counted {
  Derived(int* d, int* dd) : Counted(d), derivedDestroyed(dd) {}
  ~Derived() override { ++*derivedDestroyed; }
  int* derivedDestroyed;
};

TEST(RefPtrTest, LastReleaseDestroysThroughTheVirtualDestructor) {
  int base = 0;
  int derived = 0;
  {
    auto a = Krnl::RefPtr<Counted>::Adopt(new Derived(&base, &derived));
    EXPECT_EQ(a.UseCount(), 1);
    Krnl::RefPtr<Counted> b;
    b.Assign(a);
    EXPECT_EQ(a.UseCount(), 2);
    b.Assign(a);
    EXPECT_EQ(a.UseCount(), 2) << "assigning a shared holder again does nothing";
    // After a releases, b still holds the object, so base stays 0 until b leaves the scope.
    a.Release();
    EXPECT_FALSE(a.IsSet());
    EXPECT_EQ(base, 0);
    EXPECT_TRUE(b.IsSet());
  }
  EXPECT_EQ(base, 1);
  EXPECT_EQ(derived, 1);
}

// The object is owned from the call on: a holder that cannot be allocated
// leaves nothing behind.
TEST(RefPtrTest, AdoptDestroysTheObjectWhenItsHolderCannotBeAllocated) {
  int destroyed = 0;
  auto* object = new Counted(&destroyed);
  Krnl::RefPtr<Counted> kept;
  bool thrown = false;
  // The next operator new throws std::bad_alloc, so Adopt must delete the object it was given;
  // normal allocation comes back before the checks.
  krofake::FailNextAllocation();
  try {
    kept = Krnl::RefPtr<Counted>::Adopt(object);
  } catch (const std::bad_alloc&) {
    thrown = true;
  }
  krofake::AllocateNormally();
  EXPECT_TRUE(thrown);
  EXPECT_FALSE(kept.IsSet());
  EXPECT_EQ(destroyed, 1);
}

TEST(RefPtrTest, EmptyFormsAreNotSet) {
  Krnl::RefPtr<std::string> none;
  EXPECT_FALSE(none.IsSet());
  none.Release();
  // Adopting null gives an unset holder that still reports a use count of 1.
  auto emptyHolder = Krnl::RefPtr<std::string>::Adopt(nullptr);
  EXPECT_FALSE(emptyHolder.IsSet());
  EXPECT_EQ(emptyHolder.UseCount(), 1);
}

TEST(RefPtrTest, CopyMoveAndSelfAssignKeepCountsRight) {
  auto a = Krnl::MakeRef<std::string>("abc");
  // The copy raises the count to 2, and the move into c leaves b unset without changing it.
  // Assigning a new object to c drops a back to 1.
  Krnl::RefPtr<std::string> b = a;
  Krnl::RefPtr<std::string> c = std::move(b);
  EXPECT_FALSE(b.IsSet());
  EXPECT_EQ(a.UseCount(), 2);
  Krnl::RefPtr<std::string>& same = c;
  c = same;
  EXPECT_EQ(a.UseCount(), 2);
  c = Krnl::MakeRef<std::string>("other");
  EXPECT_EQ(a.UseCount(), 1);
  EXPECT_EQ(*c, "other");
}

// A RefPtr may be assigned from one that lives inside the object it holds
// (walking down a tree through one variable that owns the tree): the other
// must be taken before the own reference goes.
struct Node {
  explicit Node(int v) : value(v) {}
  int value;
  Krnl::RefPtr<Node> child;
};

TEST(RefPtrTest, AssignFromInsideTheHeldObject) {
  auto copied = Krnl::MakeRef<Node>(1);
  copied->child = Krnl::MakeRef<Node>(2);
  // The child holder is a member of node 1, which the assignment releases. The child must be taken
  // first, or it would die with node 1; afterwards only copied holds node 2, with a count of 1.
  copied = copied->child;
  ASSERT_TRUE(copied.IsSet());
  EXPECT_EQ(copied->value, 2);
  EXPECT_EQ(copied.UseCount(), 1);

  auto shared = Krnl::MakeRef<Node>(1);
  shared->child = Krnl::MakeRef<Node>(2);
  shared.Assign(shared->child);
  ASSERT_TRUE(shared.IsSet());
  EXPECT_EQ(shared->value, 2);
  EXPECT_EQ(shared.UseCount(), 1);

  auto moved = Krnl::MakeRef<Node>(1);
  moved->child = Krnl::MakeRef<Node>(2);
  moved = std::move(moved->child);
  ASSERT_TRUE(moved.IsSet());
  EXPECT_EQ(moved->value, 2);
  EXPECT_EQ(moved.UseCount(), 1);
}

TEST(ByteViewTest, ViewStaysInsideItsString) {
  const std::string bytes = "0123456789";
  // The fields are string, offset and length: 10 + 0 is an empty view at the end, 8 + 3 runs past
  // 10, and 0xFFFFFFFF + 2 would wrap to 1 in 32 bits. An invalid view gives an empty View().
  EXPECT_EQ((Krnl::ByteView{&bytes, 2, 3}.View()), "234");
  EXPECT_TRUE((Krnl::ByteView{&bytes, 10, 0}.IsValid()));
  EXPECT_FALSE((Krnl::ByteView{&bytes, 8, 3}.IsValid()));
  EXPECT_FALSE((Krnl::ByteView{&bytes, 0xFFFFFFFFu, 2}.IsValid())) << "no 32-bit wrap";
  EXPECT_TRUE((Krnl::ByteView{&bytes, 8, 3}.View().empty()));
  EXPECT_FALSE((Krnl::ByteView{}.IsValid()));
}

}  // namespace
