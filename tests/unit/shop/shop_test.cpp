/*
 * Drives the shop commands by name against a fake hub server and checks the text returned to the
 * interface, the requests sent and the pages opened. The catalog is public; grades and purchases
 * need a sign-in and carry a bearer token from a hub session. A purchase checks the item, posts it
 * to the checkout path and opens the returned page if its address is accepted. A 401 from the hub
 * drops the session, so that the next call gets a new one.
 */
#include "shop/shop.hpp"

#include <gtest/gtest.h>

#include "fakes/accounts_world.hpp"

namespace orvane::shop {
namespace {

using testing::AccountsWorld;
using testing::FakeRequest;
using testing::FakeResponse;

constexpr const char* checkout_path = "/v1/me/checkout";

// Sets the answer for one method and path; the tests call it again to replace an earlier answer.
// The handler holds its own copies of body and status because it runs after this function has
// returned.
void hub_answers(AccountsWorld& world, const char* method, const char* path, std::string body, int status = 200) {
  world.server.on(method, path, [body, status](const FakeRequest&) {
    return FakeResponse{status, body, {{"Content-Type", "application/json"}}};
  });
}

TEST(ShopCatalog, NeedsNoSignInAndPassesTheDocumentSorted) {
  AccountsWorld world;
  // Members are out of order at every level and one number is written 1.5e0. The result has sorted
  // keys and 1.5, so the document is parsed and written again, not passed on byte for byte.
  hub_answers(world, "GET", "/v1/shop/catalog",
              R"({"season":{"id":"s1","ends_at":1},"items":[{"price":499,"id":"a"}],"currency":"EUR","price":1.5e0})");
  const auto catalog = world.run("shop_catalog");
  ASSERT_TRUE(catalog.ok) << catalog.payload;
  EXPECT_EQ(catalog.payload,
            R"({"currency":"EUR","items":[{"id":"a","price":499}],"price":1.5,"season":{"ends_at":1,"id":"s1"}})");
  EXPECT_EQ(world.server.requests().at(0).header("Authorization"), "");

  hub_answers(world, "GET", "/v1/shop/catalog", "{}", 503);
  EXPECT_TRUE(world.run("shop_catalog").payload.starts_with("réseau: HTTP status 503"));
}

TEST(ShopGrades, NeedASignInAndOnly401ForgetsTheHubSession) {
  AccountsWorld world;
  // The refusal comes before any network traffic, as the empty request list shows.
  EXPECT_EQ(world.run("shop_grades").payload, "connectez-vous pour voir vos grades");
  EXPECT_TRUE(world.server.requests().empty());

  world.sign_in();
  hub_answers(world, "GET", "/v1/me/grades", R"({"grades":[{"season":"s1","item":"kestrum-s1","grade":"kestrum"}]})");
  EXPECT_EQ(world.run("shop_grades").payload, R"({"grades":[{"grade":"kestrum","item":"kestrum-s1","season":"s1"}]})");
  EXPECT_EQ(world.server.requests_to("/v1/me/grades").at(0).header("Authorization"), "Bearer hub-token-1");

  // A 403 is reported as a network error but leaves the session in place, unlike the 401 that
  // follows.
  hub_answers(world, "GET", "/v1/me/grades", "{}", 403);
  EXPECT_TRUE(world.run("shop_grades").payload.starts_with("réseau: HTTP status 403 Forbidden"));
  EXPECT_TRUE(world.fake.app.social.get());
  hub_answers(world, "GET", "/v1/me/grades", "{}", 401);
  EXPECT_EQ(world.run("shop_grades").payload, "session expirée, réessayez");
  EXPECT_FALSE(world.fake.app.social.get());
}

TEST(ShopBuy, TheItemRule) {
  EXPECT_TRUE(valid_item("kestrum-s1"));
  EXPECT_TRUE(valid_item(std::string(40, 'a')));
  // Besides the empty and the 41-character item, each text has one forbidden character: an
  // upper-case letter, an underscore, a space, a non-ASCII letter or a line feed.
  for (const std::string& item : {std::string(), std::string(41, 'a'), std::string("Kestrum"), std::string("a_b"),
                                  std::string("a b"), std::string("caf\xC3\xA9"), std::string("abc\n")})
    EXPECT_FALSE(valid_item(item)) << item;

  AccountsWorld world;
  // The same bad item gives two messages, which fixes the order of the checks: sign-in first, then
  // the item.
  EXPECT_EQ(world.run("shop_buy", R"({"item":"BAD ITEM"})").payload, "connectez-vous pour acheter");
  world.sign_in();
  EXPECT_EQ(world.run("shop_buy", R"({"item":"BAD ITEM"})").payload, "article inconnu");
  // Signing in sends nothing by itself, so the empty list shows that a bad item stops before a hub
  // session is even requested.
  EXPECT_TRUE(world.server.requests().empty());
}

TEST(ShopBuy, OpensOnlyACheckoutPageOnTheCheckoutHost) {
  // The address must be https, followed by the exact host and then a slash. That slash is what
  // tells checkout.example from checkout.example.evil, and why the bare host is refused too.
  EXPECT_TRUE(checkout_page_allowed("https://checkout.example/", "checkout.example"));
  EXPECT_TRUE(checkout_page_allowed("https://checkout.example/c/pay/cs_1", "checkout.example"));
  EXPECT_FALSE(checkout_page_allowed("http://checkout.example/c/pay", "checkout.example"));
  EXPECT_FALSE(checkout_page_allowed("https://checkout.example.evil/", "checkout.example"));
  EXPECT_FALSE(checkout_page_allowed("https://checkout.example", "checkout.example"));

  AccountsWorld world;
  world.sign_in();
  // A successful purchase returns JSON null; its visible effect is the opened page.
  ASSERT_EQ(world.run("shop_buy", R"({"item":"kestrum-s1"})").payload, "null");
  const auto sent = world.server.requests_to(checkout_path).at(0);
  EXPECT_EQ(sent.body, R"({"item":"kestrum-s1"})");
  EXPECT_EQ(sent.header("Authorization"), "Bearer hub-token-1");
  EXPECT_EQ(world.fake.host.opened_urls(),
            std::vector<std::string>{"https://127.0.0.1:" + std::to_string(world.server.port()) + "/c/pay/cs_test_1"});

  const std::string here = "https://127.0.0.1:" + std::to_string(world.server.port());
  // The first two have the wrong scheme or host. The others start correctly but contain a space, a
  // line feed, a tab, DEL or NUL. The NUL is appended as a one-character string, because a literal
  // converted to std::string would end there.
  const std::string refused[] = {"http://127.0.0.1/c/pay",
                                 "https://elsewhere.example/c/pay",
                                 here + "/c/pay --new-window",
                                 here + "/c/pay\n--x",
                                 here + "/c/\tpay",
                                 here + "/c/pay\x7f",
                                 here + "/c/pay" + std::string(1, '\0')};
  for (const std::string& url : refused) {
    // Building the body with Json escapes the control characters, so the hub's answer stays valid
    // JSON and the address itself is what gets refused.
    hub_answers(world, "POST", checkout_path, common::Json{{"url", url}}.dump());
    EXPECT_EQ(world.run("shop_buy", R"({"item":"kestrum-s1"})").payload, "page de paiement inattendue, achat annulé");
  }
  // An answer without a url counts as an unreadable response, not as an unexpected page.
  hub_answers(world, "POST", checkout_path, R"({"id":"cs_1"})");
  EXPECT_TRUE(
      world.run("shop_buy", R"({"item":"kestrum-s1"})").payload.starts_with("réseau: error decoding response body"));
  // Still the single page from the successful purchase: none of the refused answers opened
  // anything.
  EXPECT_EQ(world.fake.host.opened_urls().size(), 1u);

  // When the page cannot be opened, the host's own message is shown unchanged.
  world.fake.host.open_failure = "ouverture impossible : pas de navigateur";
  hub_answers(world, "POST", checkout_path,
              R"({"url":"https://127.0.0.1:)" + std::to_string(world.server.port()) + R"(/c/pay"})");
  EXPECT_EQ(world.run("shop_buy", R"({"item":"kestrum-s1"})").payload, "ouverture impossible : pas de navigateur");
}

TEST(ShopBuy, RefusalCodesMapToTheirMessagesAndOnly401ForgetsTheHubSession) {
  struct Case {
    int status;
    const char* body;
    const char* shown;
    bool forgets;
  };
  // The message follows the error code in the body, whatever the status: even a 302 with
  // shop_closed shows the closed text. Unknown codes, including "Banned" in the wrong case, and
  // bodies that are not JSON fall back to the status line. Forgetting the session depends on the
  // status alone, so "unauthorized" with 403 shows the expired text yet keeps the session, and an
  // empty 401 drops it.
  const Case cases[] = {
      {403, R"({"error":"banned"})", "Ce compte ne peut pas acheter (banni).", false},
      {409, R"({"error":"shop_closed"})", "La boutique est fermée pour le moment.", false},
      {404, R"({"error":"unknown_item"})", "Article inconnu.", false},
      {403, R"({"error":"unauthorized"})", "Session expirée, réessayez.", false},
      {401, R"({"error":"unauthorized"})", "Session expirée, réessayez.", true},
      {429, R"({"error":"too_many_requests"})", "Trop de demandes de paiement : réessayez dans quelques minutes.",
       false},
      {500, "<html>oops</html>", "Boutique indisponible (500 Internal Server Error)", false},
      {499, "", "Boutique indisponible (499 <unknown status code>)", false},
      {403, R"({"error":"Banned"})", "Boutique indisponible (403 Forbidden)", false},
      {401, "", "Boutique indisponible (401 Unauthorized)", true},
      {302, R"({"error":"shop_closed"})", "La boutique est fermée pour le moment.", false},
  };
  for (const auto& c : cases) {
    // A fresh world for each case, so a session dropped by one 401 cannot affect the next.
    AccountsWorld world;
    world.sign_in();
    hub_answers(world, "POST", checkout_path, c.body, c.status);
    EXPECT_EQ(world.run("shop_buy", R"({"item":"kestrum-s1"})").payload, c.shown) << c.status << " " << c.body;
    EXPECT_EQ(!world.fake.app.social.get(), c.forgets) << c.status << " " << c.body;
    EXPECT_TRUE(world.fake.host.opened_urls().empty());
  }
}

TEST(ShopBuy, AfterA401TheNextPurchaseOpensANewHubSession) {
  AccountsWorld world;
  world.sign_in();
  hub_answers(world, "POST", checkout_path, R"({"error":"unauthorized"})", 401);
  EXPECT_EQ(world.run("shop_buy", R"({"item":"kestrum-s1"})").payload, "Session expirée, réessayez.");
  hub_answers(world, "POST", checkout_path,
              R"({"url":"https://127.0.0.1:)" + std::to_string(world.server.port()) + R"(/p"})");
  EXPECT_EQ(world.run("shop_buy", R"({"item":"kestrum-s1"})").payload, "null");
  // Two session requests in all: one for the token that was refused, and one made by the second
  // purchase without another sign-in.
  EXPECT_EQ(world.count("/v1/me/session"), 2u);
  EXPECT_EQ(world.server.requests_to(checkout_path).back().header("Authorization"), "Bearer hub-token-2");
}

}  // namespace
}  // namespace orvane::shop
