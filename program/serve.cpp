#include "program/serve.hpp"

#include <ostream>

#ifdef QUILLO_SERVE
#include <pthread.h>
#include <sys/socket.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <httplib.h>

#include "catalog/catalog.hpp"
#include "program/web_fit.hpp"
#include "program/web_pages.hpp"
#include "program/web_query.hpp"
#endif

namespace quillo {

#ifndef QUILLO_SERVE

bool serve_built() { return false; }

int serve(const ServeOptions&, std::ostream&, std::ostream& diagnostics) {
  diagnostics << "quillo: this program was built without the web server (it needs the Debian packages "
                 "libcpp-httplib-dev and nlohmann-json3-dev)\n"
              << std::flush;
  return 2;
}

#else

namespace {

// Every answer: no script, style or image from anywhere but the server
// itself, no inline script, no framing.
const httplib::Headers kHeaders = {
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; form-action 'self'; "
     "base-uri 'none'; frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
};

void answer(httplib::Response& res, const web::Reply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, reply.type.c_str());
}

// The query of a request as it came, before the library's decoding.
std::string_view raw_query(const httplib::Request& req) {
  const std::string_view target = req.target;
  const std::size_t mark = target.find('?');
  return mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
}

bool is_api(const httplib::Request& req) { return req.path.rfind("/api/", 0) == 0; }

void refuse(const httplib::Request& req, httplib::Response& res, int status, const std::string& message) {
  if (is_api(req)) {
    answer(res, {status, "application/json", web::error_json(message)});
  } else {
    answer(res, web::error_page(status, message));
  }
}

}  // namespace

struct WebServer::Impl {
  web::Limits limits;
  httplib::Server server;
  socket_t listening = INVALID_SOCKET;

  explicit Impl(const web::Limits& limits_) : limits(limits_) {
    unsigned threads = limits.threads;
    if (threads == 0) threads = std::clamp(2 * std::thread::hardware_concurrency(), 2u, 8u);
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_default_headers(kHeaders);
    server.set_payload_max_length(limits.body);
    // The library listens with a queue of 5 connections; a burst of clients
    // overflows it and waits on retransmissions, so the socket is taken
    // here (its usual options kept) and bind() listens again with a long queue.
    server.set_socket_options([this](socket_t sock) {
      httplib::default_socket_options(sock);
      listening = sock;
    });
    server.set_tcp_nodelay(true);  // small answers go out at once
    server.set_keep_alive_max_count(20);
    server.set_keep_alive_timeout(2);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    routes();
  }

  // The fields of a page's query, or a 400.
  template <class Then>
  void with_fields(const httplib::Request& req, httplib::Response& res, Then then) {
    std::string error;
    const std::optional<web::Fields> fields = web::parse_query(raw_query(req), error);
    if (!fields) {
      refuse(req, res, 400, error);
      return;
    }
    then(*fields);
  }

  // The calculator named in the address, or a 404.
  static const core::Calculator* calculator(const httplib::Request& req, httplib::Response& res) {
    const core::Calculator* found = catalog::find(req.matches[1].str());
    if (found == nullptr) refuse(req, res, 404, "no calculator '" + req.matches[1].str() + "'");
    return found;
  }

  void routes() {
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
      // Paths are plain: no way up out of them, no empty or hidden parts.
      if (req.path.empty() || req.path.front() != '/' || req.path.find("..") != std::string::npos ||
          req.path.find("//") != std::string::npos || req.path.find('\\') != std::string::npos) {
        refuse(req, res, 400, "a malformed path");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { answer(res, web::index_page()); });
    server.Get("/static/style.css", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(web::style_css()), "text/css; charset=utf-8");
    });
    server.Get("/static/app.js", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(web::app_js()), "text/javascript; charset=utf-8");
    });
    server.Get(R"(/calc/([a-z0-9-]{1,64}))", [this](const httplib::Request& req, httplib::Response& res) {
      const core::Calculator* c = calculator(req, res);
      if (c == nullptr) return;
      with_fields(req, res, [&](const web::Fields& fields) { answer(res, web::calculator_page(*c, fields, limits)); });
    });
    server.Get(R"(/calc/([a-z0-9-]{1,64})/tables/([0-9]{1,6})\.csv)",
               [this](const httplib::Request& req, httplib::Response& res) {
                 const core::Calculator* c = calculator(req, res);
                 if (c == nullptr) return;
                 const std::size_t number = std::stoul(req.matches[2].str());
                 with_fields(req, res, [&](const web::Fields& fields) {
                   answer(res, web::table_csv(*c, fields, number, limits));
                 });
               });
    server.Get(R"(/calc/([a-z0-9-]{1,64})/scenario\.toml)", [this](const httplib::Request& req, httplib::Response& res) {
      const core::Calculator* c = calculator(req, res);
      if (c == nullptr) return;
      with_fields(req, res, [&](const web::Fields& fields) { answer(res, web::scenario_toml(*c, fields)); });
    });
    server.Get(R"(/calc/([a-z0-9-]{1,64})/answers\.txt)", [this](const httplib::Request& req, httplib::Response& res) {
      const core::Calculator* c = calculator(req, res);
      if (c == nullptr) return;
      with_fields(req, res, [&](const web::Fields& fields) { answer(res, web::answers_file(*c, fields)); });
    });
#ifdef QUILLO_FIT
    // The fit page: fields in the query, or posted by its form.
    server.Get("/fit", [this](const httplib::Request& req, httplib::Response& res) {
      with_fields(req, res, [&](const web::Fields& fields) { answer(res, web::fit_page(fields)); });
    });
    server.Post("/fit", [](const httplib::Request& req, httplib::Response& res) {
      std::string error;
      const std::optional<web::Fields> fields = web::parse_query(req.body, error);
      if (!fields) {
        refuse(req, res, 400, error);
        return;
      }
      answer(res, web::fit_page(*fields));
    });
#endif
    server.Get("/api/describe", [](const httplib::Request&, httplib::Response& res) {
      answer(res, web::api_describe(""));
    });
    server.Get(R"(/api/describe/([^/]{1,200}))", [](const httplib::Request& req, httplib::Response& res) {
      answer(res, web::api_describe(req.matches[1].str()));
    });
    server.Post("/api/run", [this](const httplib::Request& req, httplib::Response& res) {
      answer(res, web::api_run(req.body, limits));
    });
    // A request for no page, and whatever else the library refuses, gets a
    // message; a fault while answering is a refusal, never a server error.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
      // Called for every status from 400 on: an answer of ours has its body.
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      if (res.status == 404) {
        refuse(req, res, 404, "no page at this address");
      } else if (res.status == 413) {
        refuse(req, res, 413, "the request is larger than the server takes");
      } else if (res.status >= 500) {
        refuse(req, res, 422, "the request could not be answered");
      } else {
        refuse(req, res, res.status, "the request was not taken");
      }
      return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
      std::string message = "the request could not be answered";
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        message += ": " + std::string(e.what());
      } catch (...) {
      }
      refuse(req, res, 422, message);
    });
  }
};

WebServer::WebServer(const web::Limits& limits) : impl_(std::make_unique<Impl>(limits)) {}
WebServer::~WebServer() { stop(); }

int WebServer::bind(const std::string& host, int port) {
  const int bound = port == 0 ? impl_->server.bind_to_any_port(host) : (impl_->server.bind_to_port(host, port) ? port : -1);
  if (bound > 0 && impl_->listening != INVALID_SOCKET) ::listen(impl_->listening, SOMAXCONN);
  return bound;
}

bool WebServer::run() { return impl_->server.listen_after_bind(); }
void WebServer::stop() {
  if (impl_) impl_->server.stop();
}
bool WebServer::running() const { return impl_->server.is_running(); }

bool serve_built() { return true; }

int serve(const ServeOptions& options, std::ostream& out, std::ostream& diagnostics) {
  // The signals that end the server go to one thread that waits for them;
  // every other thread, the pool's too, has them blocked.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  WebServer server;
  const int port = server.bind(options.host, options.port);
  if (port < 0) {
    diagnostics << "quillo: cannot listen on " << options.host << " port " << options.port
                << " (in use, or not an address of this machine)\n"
                << std::flush;
    return 2;
  }
  const bool ipv6 = options.host.find(':') != std::string::npos;
  out << "Serving on http://" << (ipv6 ? "[" : "") << options.host << (ipv6 ? "]" : "") << ':' << port << "/\n"
      << std::flush;
  const bool loopback = options.host == "localhost" || options.host == "::1" || options.host.rfind("127.", 0) == 0;
  if (!loopback) {
    diagnostics << "quillo: warning: listening on " << options.host
                << ": anyone who can reach this address can use the server\n"
                << std::flush;
  }
  std::atomic<bool> signalled = false;
  std::atomic<bool> finished = false;
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&ending, &signal);
    if (finished) return;
    signalled = true;
    // A signal that comes before the server listens stops it once it does.
    while (!finished) {
      server.stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const bool served = server.run();
  finished = true;
  // After a stop by other means, wake the waiter with a signal of its own.
  if (!signalled) pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  if (!served && !signalled) {
    diagnostics << "quillo: the server stopped listening\n" << std::flush;
    return 2;
  }
  return 0;
}

#endif

}  // namespace quillo
