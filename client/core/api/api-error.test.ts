import { ApiError, errorMessage, problemFromBody } from './api-error';

describe('errorMessage', () => {
  const problem = { type: 'about:blank', title: 'Bad Request', status: 400 };

  it.each([
    [
      'first validation error wins',
      { ...problem, detail: 'Invalid', errors: ['Phone is required', 'PIN too short'] },
      'Phone is required',
    ],
    [
      'detail when no validation errors',
      { ...problem, detail: 'PIN is wrong', errors: [] },
      'PIN is wrong',
    ],
    ['title when there is no detail', problem, 'Bad Request'],
    ['title when the detail is empty', { ...problem, detail: '' }, 'Bad Request'],
    // A problem body without title or detail leaves nothing to show but the view's text.
    ['fallback when the problem says nothing', { type: 'x', status: 400 }, 'Could not save'],
    [
      'non-text validation entries are skipped',
      { ...problem, errors: [42, 'Name is required'] },
      'Name is required',
    ],
  ])('%s', (_case, body, expected) => {
    const error = new ApiError(400, body as never);
    expect(errorMessage(error, 'Could not save')).toBe(expected);
  });

  it('uses the fallback for failures that are not API errors', () => {
    expect(errorMessage(new TypeError('Failed to fetch'))).toBe('Something went wrong');
    expect(errorMessage('boom', 'Could not load')).toBe('Could not load');
  });

  it('gives ApiError its name, status, problem and message', () => {
    const error = new ApiError(422, { ...problem, status: 422, detail: 'Nope', extra: 1 });
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe('ApiError');
    expect(error.status).toBe(422);
    expect(error.message).toBe('Nope');
    expect(error.problem.extra).toBe(1);
    expect(error.validationErrors).toEqual([]);
  });
});

describe('problemFromBody', () => {
  it.each([
    ['an HTML page', '<html>oops</html>'],
    ['an empty body', ''],
    // JSON that is not an object cannot be a problem.
    ['a JSON array', '["x"]'],
  ])('turns %s into a plain problem with the reason phrase', (_case, body) => {
    expect(problemFromBody(502, 'Bad Gateway', body)).toEqual({
      type: 'about:blank',
      title: 'Bad Gateway',
      status: 502,
    });
  });

  it('falls back to the standard reason phrase when the transport gives none', () => {
    expect(problemFromBody(503, '', 'down').title).toBe('Service Unavailable');
  });
});
