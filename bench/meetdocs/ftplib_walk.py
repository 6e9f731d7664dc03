#!/usr/bin/python3
"""The baseline of the tree benchmark: Python's ftplib walking a server's tree depth first with
CWD, LIST and NLST per folder on one connection, as the documents form does. Prints the mean
seconds of one walk (the connection and log-in are not counted) and the entries it found."""
import ftplib
import sys
import time


def walk(ftp, path):
    ftp.cwd(path)
    details, names = [], []
    ftp.retrlines("LIST", details.append)
    ftp.retrlines("NLST", names.append)
    count = 0
    for line, name in zip(details, names):
        count += 1
        if line.startswith("d"):
            count += walk(ftp, "/" + name if path == "/" else path + "/" + name)
    return count


def main():
    host, port, user, password, repeat = sys.argv[1:6]
    ftp = ftplib.FTP()
    ftp.encoding = "utf-8"
    ftp.connect(host, int(port))
    ftp.login(user, password)
    ftp.set_pasv(True)
    entries = 0
    start = time.perf_counter()
    for _ in range(int(repeat)):
        entries = walk(ftp, "/")
    seconds = (time.perf_counter() - start) / int(repeat)
    ftp.quit()
    print("%.9f %d" % (seconds, entries))


if __name__ == "__main__":
    main()
