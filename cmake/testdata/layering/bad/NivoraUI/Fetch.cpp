#include <curl/curl.h>
#include <sys/stat.h>

#include <vector>
