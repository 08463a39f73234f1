// LoopbackServer.h - a tiny HTTP server on 127.0.0.1 for the download tests: each path answers
// canned raw bytes (so a reply can stop half way), and the first bytes of every request are kept.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    // The raw reply for a request line's path ("/x.gif"); the connection closes after it.
    void route(const std::string& path, std::string rawReply) { routes_[path] = std::move(rawReply); }

    static std::string reply(int status, const std::string& body, const std::string& reason = "OK") {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    void start() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }

    int port = 0;

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[2048];
            // Read the head (or whatever arrives within a moment, for a peer that speaks TLS).
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (poll(&q, 1, 500) <= 0) break;
                ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                seen_.push_back(request);
            }
            std::string path;
            if (auto sp = request.find(' '); sp != std::string::npos)
                path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
            path = path.substr(0, path.find('?'));
            auto it = routes_.find(path);
            std::string out = it != routes_.end() ? it->second : reply(404, "not here", "Not Found");
            send(c, out.data(), out.size(), MSG_NOSIGNAL);
            shutdown(c, SHUT_WR);
            close(c);
        }
    }

    std::map<std::string, std::string> routes_;
    std::vector<std::string> seen_;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    int fd_ = -1;
};
