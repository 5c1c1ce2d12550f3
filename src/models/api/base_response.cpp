/*
 * Ties both answer keys to their members: status is required, while errors may be left out.
 */
#include "models/api/base_response.h"

#include "models/api/api_fields.h"

namespace quelby {

const Fields<BaseResponse> &BaseResponse::fields()
{
    static const Fields<BaseResponse> f {
        text("status", &BaseResponse::status).required(),
        optionalTextList("errors", &BaseResponse::errors),
    };
    return f;
}

} // namespace quelby
